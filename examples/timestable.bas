10 REM Times tables: ten questions, a sound after each answer, the score at the end.
20 REM Answer with digits and Enter.
30 RANDOMIZE
40 PRINT "Násobilka. Deset příkladů."
50 S=0
60 FOR Q=1 TO 10
70 A=INT(RND(1)*9)+2: B=INT(RND(1)*9)+2
80 CLICK 5: PRINT "Kolik je ";A;" krát ";B;
90 INPUT C
100 IF C=A*B THEN S=S+1: SOUND 523,659,784,150,1: PRINT "Správně.": GOTO 120
110 BEEP: PRINT "Ne, ";A;" krát ";B;" je ";A*B;"."
120 NEXT Q
130 PRINT "Správně máš ";S;" z deseti."
140 IF S<10 THEN END
150 PRINT "Bez chyby, výborně!"
160 SOUND 523,200,1: SOUND 659,200,10: SOUND 784,200,10: SOUND 523,659,784,1047,600,10
170 END
