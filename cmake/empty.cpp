// The converter library is made of the module libraries linked whole into it.
