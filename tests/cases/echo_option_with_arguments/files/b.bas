SUB NotScanned
