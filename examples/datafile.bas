10 REM Reads "data.dta" from Orvela's folder: a title line, then lines of a name and a count.
20 REM Copy the example data.dta there first (Windows-1250 text, one entry a line).
30 LINE INPUT #1, T$
40 PRINT T$
50 N=0: S=0
60 IF EOF(1) THEN 100
70 INPUT #1, W$, K
80 N=N+1: S=S+K: PRINT W$;", ";K
90 GOTO 60
100 PRINT "Položek: ";N;", kusů celkem: ";S;"."
110 END
