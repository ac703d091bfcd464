10 REM "hra logik." - the logic game, the twin of Orvela's built-in program.
20 REM The player looks for a secret digit from 1 to 9 in each of 3, 4 or 5 columns.
30 REM After each guess the game says how many digits stand in the right column,
40 REM how many occur in another column and how many are wrong.
50 REM A$ answer, N columns (0 after a win), S() secret, T() its working copy,
60 REM G() guess, H() its working copy, E/F/M exact, elsewhere and misses,
70 REM P attempts, Q games, R(3) to R(5) records, W$() number words,
80 REM C$ count word, U$ noun form, O$ ordinal, K a flag.
90 REM Keys are compared as typed: "a" opens the codes and the rules, "A" does not.
100 RANDOMIZE
110 SOUND 400,500,1: SOUND 500,500,10: SOUND 600,500,10: SOUND 800,1000,10
120 W$(0)="nula,": W$(1)="jedna,": W$(2)="dva,": W$(3)="tri,": W$(4)="štyri,"
130 W$(5)="peť,": W$(6)="šesť,": W$(7)="seďem,": W$(8)="osem,": W$(9)="ďeveť,"
140 U$=" "
150 GOSUB 9100
160 PRINT "hra logik."
170 SOUND 700,100,10: SOUND 600,100,10: SOUND 500,100,10: SOUND 400,100,10
180 PRINT "hladaňie správnej kombinácie čísiel 1 až ďeveť."
190 GOSUB 9100
200 REM The codes, on request.
210 PRINT "keď chceš kódy napíš ,a, inak napíš hociktoré iné písmeno.": CLICK 19
220 GOSUB 9000
230 GOSUB 9100
240 IF A$<>"a" THEN 300
250 PRINT "kódy.": GOSUB 9300
260 PRINT ",e,; ukončeňie hry.": GOSUB 9300
270 PRINT ",n,; začni novú hru.": GOSUB 9300
280 PRINT ",p,; pokračuj v hre.": GOSUB 9300
290 PRINT ",z,; zopakuj vyhodnoťenie.": GOSUB 9100
300 REM The rules, on request.
310 PRINT "keď chceš pravidlá napíš ,a,": CLICK 19
320 GOSUB 9000
330 IF A$<>"a" THEN 500
340 GOSUB 9200
350 PRINT "táto hra precvičí tvoju pameť. buďeš hladať čísla od jedna do ďeveť tak, že ich na vyzvaňie postupňe napíšeš."
360 GOSUB 9200
370 PRINT "hra je skomplikovaná tým, že musíš hladať čísla súčasňe v troch, štyroch alebo piatich samostatných stlpcoch. ich počet si zvolíš sám na začiatku každej hry."
380 PRINT "v hre sa muožu v jednotlivých stlpcoch vyskytnúť aj rovnaké čísla."
390 GOSUB 9200
400 PRINT "po každom pokuse buďe vyhodnoťená úspešnosť tvojho zásahu. hra končí nájďením hladaných čísiel vo zvolenom počťe stlpcov."
410 GOSUB 9200
420 PRINT "pri hodnoťení zásahov sa používajú tri termíny.": GOSUB 9300
430 PRINT "počet presných zásahov;": BEEP
440 PRINT ";oznámeňie o počťe uhádnutých čísiel.": GOSUB 9300
450 PRINT "počet zásahov vedla;": BEEP
460 PRINT ";oznámeňie o počťe uhádnutých čísiel, ale tieto sa vyskytujú v inom stlpcy.": GOSUB 9300
470 PRINT "počet ňepresných zásahov;": BEEP
480 PRINT ";oznámeňie o počťe ňeuhádnutých čísiel.": GOSUB 9200: GOSUB 9200
490 PRINT "za správňe uhádnuté číslo sa považuje číslo, ktorému uhádňeš hodnotu i jeho umiestňeňie v správnom stlpci."
495 GOSUB 9200: PRINT "tak vela šťasťia!"
500 GOSUB 9100
1000 REM A new game: the column question. Every look for its answer counts a game.
1010 PRINT "napíš s kolkými číslami chceš hrať:": CLICK 19
1020 Q=Q+1: P=0: GOSUB 9000
1030 IF A$<="2" OR A$>="6" THEN 1020
1040 GOSUB 9600: IF K THEN 1020
1050 V=VAL(A$): IF V<>3 AND V<>4 AND V<>5 THEN 1020
1060 N=V: U$=" čísla.": IF N=3 THEN C$=" tri"
1070 IF N=4 THEN C$=" štyri"
1080 IF N=5 THEN C$=" peť": U$=" čísiel."
1090 FOR I=1 TO N: S(I)=INT(RND(1)*9+1): T(I)=S(I): NEXT I
1100 REM The whole combination is asked for, one column after the other.
1110 PRINT "zadaj "+C$+" "+U$
1120 GOSUB 9100: GOSUB 9200
1130 I=1
1140 O$="piate": IF I=1 THEN O$="prvé"
1150 IF I=2 THEN O$="druhé"
1160 IF I=3 THEN O$="treťie"
1170 IF I=4 THEN O$="štvrté"
1180 PRINT "vlož "+O$+" číslo": CLICK 19
1190 REM Only a text that begins with a digit 1 to 9 is taken; others are ignored.
1200 GOSUB 9000
1210 IF LEFT$(A$,1)<"1" OR LEFT$(A$,1)>"9" THEN 1200
1220 GOSUB 9600: IF K THEN 1200
1230 V=VAL(A$): H(I)=V: G(I)=V
1240 SOUND V*70+500,100,1
1250 I=I+1: IF I<=N THEN 1140
1260 GOSUB 9400: P=P+1: IF N=E THEN 2000
1300 REM The guess replayed; a chord such as 55 is caught only here.
1310 I=1
1320 SOUND G(I)*70+500,200,1
1330 IF G(I)>9 OR G(I)<1 THEN PRINT "chybný zápis! ešťe raz ": GOTO 1110
1340 I=I+1: IF I<=N THEN 1320
1350 GOSUB 9200: PRINT "počet presných zásahov ";W$(E)
1360 GOSUB 9200: PRINT "počet zásahov vedla ";W$(F)
1370 GOSUB 9200: PRINT "počet ňepresných zásahov ";W$(M): CLICK 19
1400 REM The choice: z repeat, p continue, n new game, e end; other keys wait again.
1410 GOSUB 9000
1420 IF A$="z" THEN 1500
1430 IF A$="p" AND N>0 THEN 1110
1440 IF A$="n" OR A$="p" THEN GOSUB 9100: GOTO 1010
1450 IF A$="e" THEN GOSUB 9100: GOTO 3000
1460 GOTO 1410
1500 REM z: the digits of the last guess, then its evaluation again.
1510 PRINT "typuješ čísla": I=1
1520 GOSUB 9200: PRINT W$(INT(G(I))): I=I+1: IF I<=N THEN 1520
1530 GOSUB 9200: PRINT "z toho je:": GOTO 1310
2000 REM The combination is found.
2010 SOUND 400,500,1: SOUND 400,500,10: SOUND 500,500,10: SOUND 500,500,10
2020 SOUND 600,500,10: SOUND 600,500,10: SOUND 800,1000,10
2030 PRINT "výborňe! kombinácia je správna. sú to čísla": I=1
2040 GOSUB 9200: PRINT W$(S(I)): I=I+1: IF I<=N THEN 2040
2050 GOSUB 9100: PRINT "počet pokusov ";P
2060 REM The record for this number of columns: the first win sets it silently.
2070 IF R(N)=0 THEN R(N)=P: GOTO 2200
2080 IF R(N)<P THEN 2200
2090 IF R(N)=P THEN 2150
2100 SOUND 200,380,0: SOUND 270,380,10: SOUND 200,190,10: SOUND 335,190,10: SOUND 270,190,10
2110 SOUND 200,190,10: SOUND 270,380,10: SOUND 270,380,10: SOUND 300,190,10: SOUND 335,190,10
2120 SOUND 300,190,10: SOUND 255,190,10: SOUND 270,380,10: SOUND 270,380,10
2130 PRINT ";nový rekord!": GOSUB 9100
2140 PRINT ";doterajší bol:",R(N): R(N)=P: GOTO 2200
2150 FOR K=1 TO 8: FOR X=200 TO 1400 STEP 100: SOUND X,15,3: NEXT X: NEXT K
2160 PRINT ";vyrovnaňie doterajšieho rekordu!"
2200 GOSUB 9100: PRINT "čas,";LEFT$(TIME$,5)
2210 REM No game now: p starts a new one, as n does.
2220 GOSUB 9100: N=0: GOTO 1410
3000 REM e: the summary.
3010 PRINT "počet hier ";Q
3020 GOSUB 9100: PRINT "prehlad o použitých pokusoch:"
3030 GOSUB 9200: PRINT "hra s troma číslami": X=R(3): GOSUB 3100
3040 GOSUB 9200: PRINT "hra so štyrmi číslami": X=R(4): GOSUB 3100
3050 GOSUB 9200: PRINT "hra s piatimi číslami": X=R(5): GOSUB 3100
3060 FOR X=1300 TO 50 STEP -50: SOUND X,60,0: NEXT X
3070 END
3100 IF X=0 THEN PRINT "sa ňehrala.": RETURN
3110 PRINT X: RETURN
9000 REM Wait for a key: what was typed before the question is thrown away.
9010 IF INKEY$<>"" THEN 9010
9020 CLICK 9: A$=INKEY$: IF A$="" THEN 9020
9030 RETURN
9100 REM The jingle.
9110 SOUND 400,100,1: SOUND 500,100,10: SOUND 600,100,10: SOUND 700,100,10: RETURN
9200 REM Half a second of silence; keys typed meanwhile wait.
9210 PAUSE 500: RETURN
9300 REM Ten beeps, then a printed ";" that is heard as a short silence.
9310 FOR B=0 TO 9: BEEP: NEXT B: PRINT ";": RETURN
9400 REM Evaluation on the working copies. Exact hits are zeroed in both.
9410 E=0
9420 FOR X=1 TO N
9430 IF H(X)=T(X) THEN T(X)=0: H(X)=0: E=E+1
9440 NEXT X
9450 IF N=E THEN RETURN
9460 REM A secret column not hit counts as elsewhere when its digit is anywhere in the
9470 REM guess's other columns; a guess digit is not used up. The secret copy is restored.
9480 F=0
9490 FOR X=1 TO N
9500 IF T(X)=0 THEN T(X)=S(X): GOTO 9550
9510 K=0
9520 FOR Y=1 TO N
9530 IF H(Y)=T(X) THEN K=1
9540 NEXT Y: IF K THEN F=F+1
9550 NEXT X
9560 M=N-E-F: RETURN
9600 REM K=1 when A$ holds a "%", which VAL refuses with an error: such answers are ignored.
9610 K=0
9620 FOR J=1 TO LEN(A$)
9630 IF MID$(A$,J,1)="%" THEN K=1
9640 NEXT J: RETURN
