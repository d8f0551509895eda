* a library kept in its own directory, with its own tags file
FUNCTION LibOnly()
return nil
