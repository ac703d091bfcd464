10 REM Hello: the first program. Everything it prints is also spoken.
20 PRINT "Ahoj, tady Orvela."
30 INPUT "Jak se jmenuješ";N$
40 PRINT "Těší mě, ";N$;"."
50 SOUND 523,150,1: SOUND 659,150,10: SOUND 784,300,10
60 END
