[playlist]
NumberOfEntries=2
File1=http://a/1
Title1=Main
File3=http://a/3
