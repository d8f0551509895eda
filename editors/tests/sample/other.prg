FUNCTION Check( y )
return y
