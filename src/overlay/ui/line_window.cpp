// placeholder, replaced by the line windows
