// Owner of the compiled-in pictures under ":/DirViewer/img/".
