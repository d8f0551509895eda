' LABELS.BAS - prints shelf labels from the stock export STOCK.CSV.
'
' DBFCSV writes one line per item: code, description, quantity, reorder
' level and a check figure.  Three labels go across the sheet; an item at
' or below its reorder level gets the word REORDER on its label.
'
DEFINT A-Z

DECLARE SUB NextField (text AS STRING, start AS INTEGER, result AS STRING)
DECLARE SUB PrintRow (row() AS STRING, count AS INTEGER)
DECLARE FUNCTION FindComma (text AS STRING, start AS INTEGER)

CONST LABELWIDTH = 24
CONST ACROSS = 3

DIM row(1 TO ACROSS) AS STRING
DIM code AS STRING, descr AS STRING, qty AS STRING, reorder AS STRING

OPEN "STOCK.CSV" FOR INPUT AS #1
count = 0
DO WHILE NOT EOF(1)
    LINE INPUT #1, record$
    p = 1
    NextField record$, p, code
    NextField record$, p, descr
    NextField record$, p, qty
    NextField record$, p, reorder
    count = count + 1
    row(count) = LEFT$(code + " " + descr, LABELWIDTH)
    IF VAL(qty) <= VAL(reorder) THEN
        row(count) = LEFT$(row(count), LABELWIDTH - 8) + " REORDER"
    END IF
    IF count = ACROSS THEN
        PrintRow row(), count
        count = 0
    END IF
LOOP
IF count > 0 THEN PrintRow row(), count
CLOSE #1
END

' Takes the field of text that begins at start into result and moves
' start past the comma after it.  A field in double quotes may hold
' commas; two double quotes inside it stand for one.
SUB NextField (text AS STRING, start AS INTEGER, result AS STRING)
    result = ""
    IF start > LEN(text) THEN EXIT SUB
    IF MID$(text, start, 1) <> CHR$(34) THEN
        finish = FindComma(text, start)
        result = MID$(text, start, finish - start)
        start = finish + 1
        EXIT SUB
    END IF
    i = start + 1
    DO WHILE i <= LEN(text)
        c$ = MID$(text, i, 1)
        IF c$ <> CHR$(34) THEN
            result = result + c$
            i = i + 1
        ELSEIF MID$(text, i + 1, 1) = CHR$(34) THEN
            result = result + c$
            i = i + 2
        ELSE
            EXIT DO
        END IF
    LOOP
    start = i + 2
END SUB

' The position of the first comma in text at or after start, or one past
' the end of text when there is none.
FUNCTION FindComma (text AS STRING, start AS INTEGER)
    i = INSTR(start, text, ",")
    IF i = 0 THEN i = LEN(text) + 1
    FindComma = i
END FUNCTION

' Prints one row of labels side by side, then a blank line.
SUB PrintRow (row() AS STRING, count AS INTEGER)
    FOR i = 1 TO count
        LPRINT LEFT$(row(i) + SPACE$(LABELWIDTH), LABELWIDTH); "  ";
    NEXT i
    LPRINT
    LPRINT
END SUB
