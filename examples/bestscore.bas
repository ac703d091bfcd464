10 REM Guess the number, with a record kept from one run to the next.
20 REM Byte 1000 of the memory image holds the fewest tries so far (0 before the first
30 REM game); Orvela saves the image in ram.dat whenever it ends in order.
40 RANDOMIZE
50 PRINT "Hádej číslo od 1 do 100."
60 B=PEEK(1000)
70 IF B=0 THEN PRINT "Rekord zatím není." ELSE PRINT "Rekord, počet pokusů: ";B;"."
100 X=INT(RND(1)*100)+1: T=0
110 INPUT "Tvůj tip";G
120 T=T+1
130 IF G<X THEN PRINT "Víc.": SOUND 600,80,1: GOTO 110
140 IF G>X THEN PRINT "Míň.": SOUND 300,80,1: GOTO 110
150 PRINT "Ano, je to ";X;". Počet pokusů: ";T;"."
160 IF T>255 OR (B<>0 AND T>=B) THEN 200
170 POKE 1000, T: B=T
180 PRINT "Nový rekord!": SOUND 523,659,784,400,1
200 PRINT "Ještě jednou, a nebo n? ";
210 CLICK 9: A$=INKEY$: IF A$="" THEN 210
220 PRINT
230 IF A$<>"a" AND A$<>"A" THEN PRINT "Ahoj příště.": END
240 IF INKEY$<>"" THEN 240
250 GOTO 100
