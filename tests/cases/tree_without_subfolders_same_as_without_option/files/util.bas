' util.bas
SUB PrintLine (text$)
    PRINT text$
END SUB

FUNCTION Twice (n)
    Twice = n * 2
END FUNCTION
