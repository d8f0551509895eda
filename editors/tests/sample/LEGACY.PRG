* kept in upper case, as on the machines it came from
PROC Legacy
RETURN
