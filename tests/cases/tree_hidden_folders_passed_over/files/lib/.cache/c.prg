PROC Cache
