10 REM A melody: Ode to Joy in three octaves, then chords that grow to eight notes.
20 REM Notes are in hertz for octave 1; octave 0 sounds one octave lower, octave 4 one higher.
30 DIM M(30), L(30)
40 READ C: FOR I=1 TO C: READ M(I), L(I): NEXT I
50 PRINT "Óda na radost."
60 FOR O=1 TO 3
70 READ K, N$: PRINT N$
80 FOR I=1 TO C: SOUND M(I), L(I), K: NEXT I
90 PAUSE 400
100 NEXT O
110 PRINT "A teď akordy, až osm tónů najednou."
120 SOUND 262,330,392, 700, 1
130 SOUND 262,349,440,523, 700, 1
140 SOUND 247,294,392,494,587,698, 700, 1
150 SOUND 131,262,330,392,523,659,784,1047, 1500, 1
160 PRINT "Konec."
170 END
500 REM The tune: the number of notes, then each note with its length in milliseconds.
510 DATA 15
520 DATA 330,300, 330,300, 349,300, 392,300, 392,300, 349,300, 330,300, 294,300
530 DATA 262,300, 262,300, 294,300, 330,300, 330,450, 294,150, 294,600
600 REM Each pass: its octave and what is said before it.
610 DATA 1, "V základní poloze.", 0, "O oktávu níž.", 4, "O oktávu výš."
