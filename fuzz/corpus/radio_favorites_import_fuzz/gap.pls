[playlist]
File1=http://a/1
Title1=One
File2=/local.mp3
File4=http://a/4
