[Playlist]
file3 = c.mp3
FILE1=a.mp3
NumberOfEntries=9
file2=
