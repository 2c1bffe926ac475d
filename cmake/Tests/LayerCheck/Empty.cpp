// Nothing: most cases are only configured.
