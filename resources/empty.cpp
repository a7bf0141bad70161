// Placeholder translation unit while the resource folder is empty.
