// Lets a library build before its first class lands.
