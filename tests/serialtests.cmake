# Tests that judge real-time output (OpenAL Soft's file writer mixes by the wall clock, so a
# starved mixer thread shortens what it writes) run alone, not beside the other tests.
set_tests_properties(
  "integration.SoundWaveOutput.NotesBeepAndClickReachTheOutputAtTheirPitchAndLength"
  PROPERTIES RUN_SERIAL TRUE)
