// Nothing: the project is only configured.
