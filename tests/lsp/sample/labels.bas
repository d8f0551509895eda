' label printer
DECLARE SUB PrintRow (text$)

SUB PrintAll
  CALL PrintRow("x")
END SUB

SUB PrintRow (text$)
  PRINT text$
END SUB
