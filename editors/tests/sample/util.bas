' utilities
Sub Init
  Print "init"
End Sub
