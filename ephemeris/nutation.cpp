// placeholder, replaced when the module is built
