@echo off
rem ERRLVL.BAT MARK FILE writes MARK=n to FILE, n the ERRORLEVEL the last
rem program left. IF ERRORLEVEL n holds for every level from n up, so the
rem chain asks from 255 down; the shell has no ERRORLEVEL variable. Both DOS
rem suites run their programs' exit codes through this one file.
if errorlevel 255 goto level255
if errorlevel 254 goto level254
if errorlevel 253 goto level253
if errorlevel 252 goto level252
if errorlevel 251 goto level251
if errorlevel 250 goto level250
if errorlevel 249 goto level249
if errorlevel 248 goto level248
if errorlevel 247 goto level247
if errorlevel 246 goto level246
if errorlevel 245 goto level245
if errorlevel 244 goto level244
if errorlevel 243 goto level243
if errorlevel 242 goto level242
if errorlevel 241 goto level241
if errorlevel 240 goto level240
if errorlevel 239 goto level239
if errorlevel 238 goto level238
if errorlevel 237 goto level237
if errorlevel 236 goto level236
if errorlevel 235 goto level235
if errorlevel 234 goto level234
if errorlevel 233 goto level233
if errorlevel 232 goto level232
if errorlevel 231 goto level231
if errorlevel 230 goto level230
if errorlevel 229 goto level229
if errorlevel 228 goto level228
if errorlevel 227 goto level227
if errorlevel 226 goto level226
if errorlevel 225 goto level225
if errorlevel 224 goto level224
if errorlevel 223 goto level223
if errorlevel 222 goto level222
if errorlevel 221 goto level221
if errorlevel 220 goto level220
if errorlevel 219 goto level219
if errorlevel 218 goto level218
if errorlevel 217 goto level217
if errorlevel 216 goto level216
if errorlevel 215 goto level215
if errorlevel 214 goto level214
if errorlevel 213 goto level213
if errorlevel 212 goto level212
if errorlevel 211 goto level211
if errorlevel 210 goto level210
if errorlevel 209 goto level209
if errorlevel 208 goto level208
if errorlevel 207 goto level207
if errorlevel 206 goto level206
if errorlevel 205 goto level205
if errorlevel 204 goto level204
if errorlevel 203 goto level203
if errorlevel 202 goto level202
if errorlevel 201 goto level201
if errorlevel 200 goto level200
if errorlevel 199 goto level199
if errorlevel 198 goto level198
if errorlevel 197 goto level197
if errorlevel 196 goto level196
if errorlevel 195 goto level195
if errorlevel 194 goto level194
if errorlevel 193 goto level193
if errorlevel 192 goto level192
if errorlevel 191 goto level191
if errorlevel 190 goto level190
if errorlevel 189 goto level189
if errorlevel 188 goto level188
if errorlevel 187 goto level187
if errorlevel 186 goto level186
if errorlevel 185 goto level185
if errorlevel 184 goto level184
if errorlevel 183 goto level183
if errorlevel 182 goto level182
if errorlevel 181 goto level181
if errorlevel 180 goto level180
if errorlevel 179 goto level179
if errorlevel 178 goto level178
if errorlevel 177 goto level177
if errorlevel 176 goto level176
if errorlevel 175 goto level175
if errorlevel 174 goto level174
if errorlevel 173 goto level173
if errorlevel 172 goto level172
if errorlevel 171 goto level171
if errorlevel 170 goto level170
if errorlevel 169 goto level169
if errorlevel 168 goto level168
if errorlevel 167 goto level167
if errorlevel 166 goto level166
if errorlevel 165 goto level165
if errorlevel 164 goto level164
if errorlevel 163 goto level163
if errorlevel 162 goto level162
if errorlevel 161 goto level161
if errorlevel 160 goto level160
if errorlevel 159 goto level159
if errorlevel 158 goto level158
if errorlevel 157 goto level157
if errorlevel 156 goto level156
if errorlevel 155 goto level155
if errorlevel 154 goto level154
if errorlevel 153 goto level153
if errorlevel 152 goto level152
if errorlevel 151 goto level151
if errorlevel 150 goto level150
if errorlevel 149 goto level149
if errorlevel 148 goto level148
if errorlevel 147 goto level147
if errorlevel 146 goto level146
if errorlevel 145 goto level145
if errorlevel 144 goto level144
if errorlevel 143 goto level143
if errorlevel 142 goto level142
if errorlevel 141 goto level141
if errorlevel 140 goto level140
if errorlevel 139 goto level139
if errorlevel 138 goto level138
if errorlevel 137 goto level137
if errorlevel 136 goto level136
if errorlevel 135 goto level135
if errorlevel 134 goto level134
if errorlevel 133 goto level133
if errorlevel 132 goto level132
if errorlevel 131 goto level131
if errorlevel 130 goto level130
if errorlevel 129 goto level129
if errorlevel 128 goto level128
if errorlevel 127 goto level127
if errorlevel 126 goto level126
if errorlevel 125 goto level125
if errorlevel 124 goto level124
if errorlevel 123 goto level123
if errorlevel 122 goto level122
if errorlevel 121 goto level121
if errorlevel 120 goto level120
if errorlevel 119 goto level119
if errorlevel 118 goto level118
if errorlevel 117 goto level117
if errorlevel 116 goto level116
if errorlevel 115 goto level115
if errorlevel 114 goto level114
if errorlevel 113 goto level113
if errorlevel 112 goto level112
if errorlevel 111 goto level111
if errorlevel 110 goto level110
if errorlevel 109 goto level109
if errorlevel 108 goto level108
if errorlevel 107 goto level107
if errorlevel 106 goto level106
if errorlevel 105 goto level105
if errorlevel 104 goto level104
if errorlevel 103 goto level103
if errorlevel 102 goto level102
if errorlevel 101 goto level101
if errorlevel 100 goto level100
if errorlevel 99 goto level99
if errorlevel 98 goto level98
if errorlevel 97 goto level97
if errorlevel 96 goto level96
if errorlevel 95 goto level95
if errorlevel 94 goto level94
if errorlevel 93 goto level93
if errorlevel 92 goto level92
if errorlevel 91 goto level91
if errorlevel 90 goto level90
if errorlevel 89 goto level89
if errorlevel 88 goto level88
if errorlevel 87 goto level87
if errorlevel 86 goto level86
if errorlevel 85 goto level85
if errorlevel 84 goto level84
if errorlevel 83 goto level83
if errorlevel 82 goto level82
if errorlevel 81 goto level81
if errorlevel 80 goto level80
if errorlevel 79 goto level79
if errorlevel 78 goto level78
if errorlevel 77 goto level77
if errorlevel 76 goto level76
if errorlevel 75 goto level75
if errorlevel 74 goto level74
if errorlevel 73 goto level73
if errorlevel 72 goto level72
if errorlevel 71 goto level71
if errorlevel 70 goto level70
if errorlevel 69 goto level69
if errorlevel 68 goto level68
if errorlevel 67 goto level67
if errorlevel 66 goto level66
if errorlevel 65 goto level65
if errorlevel 64 goto level64
if errorlevel 63 goto level63
if errorlevel 62 goto level62
if errorlevel 61 goto level61
if errorlevel 60 goto level60
if errorlevel 59 goto level59
if errorlevel 58 goto level58
if errorlevel 57 goto level57
if errorlevel 56 goto level56
if errorlevel 55 goto level55
if errorlevel 54 goto level54
if errorlevel 53 goto level53
if errorlevel 52 goto level52
if errorlevel 51 goto level51
if errorlevel 50 goto level50
if errorlevel 49 goto level49
if errorlevel 48 goto level48
if errorlevel 47 goto level47
if errorlevel 46 goto level46
if errorlevel 45 goto level45
if errorlevel 44 goto level44
if errorlevel 43 goto level43
if errorlevel 42 goto level42
if errorlevel 41 goto level41
if errorlevel 40 goto level40
if errorlevel 39 goto level39
if errorlevel 38 goto level38
if errorlevel 37 goto level37
if errorlevel 36 goto level36
if errorlevel 35 goto level35
if errorlevel 34 goto level34
if errorlevel 33 goto level33
if errorlevel 32 goto level32
if errorlevel 31 goto level31
if errorlevel 30 goto level30
if errorlevel 29 goto level29
if errorlevel 28 goto level28
if errorlevel 27 goto level27
if errorlevel 26 goto level26
if errorlevel 25 goto level25
if errorlevel 24 goto level24
if errorlevel 23 goto level23
if errorlevel 22 goto level22
if errorlevel 21 goto level21
if errorlevel 20 goto level20
if errorlevel 19 goto level19
if errorlevel 18 goto level18
if errorlevel 17 goto level17
if errorlevel 16 goto level16
if errorlevel 15 goto level15
if errorlevel 14 goto level14
if errorlevel 13 goto level13
if errorlevel 12 goto level12
if errorlevel 11 goto level11
if errorlevel 10 goto level10
if errorlevel 9 goto level9
if errorlevel 8 goto level8
if errorlevel 7 goto level7
if errorlevel 6 goto level6
if errorlevel 5 goto level5
if errorlevel 4 goto level4
if errorlevel 3 goto level3
if errorlevel 2 goto level2
if errorlevel 1 goto level1
if errorlevel 0 goto level0
:level255
echo %1=255> %2
goto end
:level254
echo %1=254> %2
goto end
:level253
echo %1=253> %2
goto end
:level252
echo %1=252> %2
goto end
:level251
echo %1=251> %2
goto end
:level250
echo %1=250> %2
goto end
:level249
echo %1=249> %2
goto end
:level248
echo %1=248> %2
goto end
:level247
echo %1=247> %2
goto end
:level246
echo %1=246> %2
goto end
:level245
echo %1=245> %2
goto end
:level244
echo %1=244> %2
goto end
:level243
echo %1=243> %2
goto end
:level242
echo %1=242> %2
goto end
:level241
echo %1=241> %2
goto end
:level240
echo %1=240> %2
goto end
:level239
echo %1=239> %2
goto end
:level238
echo %1=238> %2
goto end
:level237
echo %1=237> %2
goto end
:level236
echo %1=236> %2
goto end
:level235
echo %1=235> %2
goto end
:level234
echo %1=234> %2
goto end
:level233
echo %1=233> %2
goto end
:level232
echo %1=232> %2
goto end
:level231
echo %1=231> %2
goto end
:level230
echo %1=230> %2
goto end
:level229
echo %1=229> %2
goto end
:level228
echo %1=228> %2
goto end
:level227
echo %1=227> %2
goto end
:level226
echo %1=226> %2
goto end
:level225
echo %1=225> %2
goto end
:level224
echo %1=224> %2
goto end
:level223
echo %1=223> %2
goto end
:level222
echo %1=222> %2
goto end
:level221
echo %1=221> %2
goto end
:level220
echo %1=220> %2
goto end
:level219
echo %1=219> %2
goto end
:level218
echo %1=218> %2
goto end
:level217
echo %1=217> %2
goto end
:level216
echo %1=216> %2
goto end
:level215
echo %1=215> %2
goto end
:level214
echo %1=214> %2
goto end
:level213
echo %1=213> %2
goto end
:level212
echo %1=212> %2
goto end
:level211
echo %1=211> %2
goto end
:level210
echo %1=210> %2
goto end
:level209
echo %1=209> %2
goto end
:level208
echo %1=208> %2
goto end
:level207
echo %1=207> %2
goto end
:level206
echo %1=206> %2
goto end
:level205
echo %1=205> %2
goto end
:level204
echo %1=204> %2
goto end
:level203
echo %1=203> %2
goto end
:level202
echo %1=202> %2
goto end
:level201
echo %1=201> %2
goto end
:level200
echo %1=200> %2
goto end
:level199
echo %1=199> %2
goto end
:level198
echo %1=198> %2
goto end
:level197
echo %1=197> %2
goto end
:level196
echo %1=196> %2
goto end
:level195
echo %1=195> %2
goto end
:level194
echo %1=194> %2
goto end
:level193
echo %1=193> %2
goto end
:level192
echo %1=192> %2
goto end
:level191
echo %1=191> %2
goto end
:level190
echo %1=190> %2
goto end
:level189
echo %1=189> %2
goto end
:level188
echo %1=188> %2
goto end
:level187
echo %1=187> %2
goto end
:level186
echo %1=186> %2
goto end
:level185
echo %1=185> %2
goto end
:level184
echo %1=184> %2
goto end
:level183
echo %1=183> %2
goto end
:level182
echo %1=182> %2
goto end
:level181
echo %1=181> %2
goto end
:level180
echo %1=180> %2
goto end
:level179
echo %1=179> %2
goto end
:level178
echo %1=178> %2
goto end
:level177
echo %1=177> %2
goto end
:level176
echo %1=176> %2
goto end
:level175
echo %1=175> %2
goto end
:level174
echo %1=174> %2
goto end
:level173
echo %1=173> %2
goto end
:level172
echo %1=172> %2
goto end
:level171
echo %1=171> %2
goto end
:level170
echo %1=170> %2
goto end
:level169
echo %1=169> %2
goto end
:level168
echo %1=168> %2
goto end
:level167
echo %1=167> %2
goto end
:level166
echo %1=166> %2
goto end
:level165
echo %1=165> %2
goto end
:level164
echo %1=164> %2
goto end
:level163
echo %1=163> %2
goto end
:level162
echo %1=162> %2
goto end
:level161
echo %1=161> %2
goto end
:level160
echo %1=160> %2
goto end
:level159
echo %1=159> %2
goto end
:level158
echo %1=158> %2
goto end
:level157
echo %1=157> %2
goto end
:level156
echo %1=156> %2
goto end
:level155
echo %1=155> %2
goto end
:level154
echo %1=154> %2
goto end
:level153
echo %1=153> %2
goto end
:level152
echo %1=152> %2
goto end
:level151
echo %1=151> %2
goto end
:level150
echo %1=150> %2
goto end
:level149
echo %1=149> %2
goto end
:level148
echo %1=148> %2
goto end
:level147
echo %1=147> %2
goto end
:level146
echo %1=146> %2
goto end
:level145
echo %1=145> %2
goto end
:level144
echo %1=144> %2
goto end
:level143
echo %1=143> %2
goto end
:level142
echo %1=142> %2
goto end
:level141
echo %1=141> %2
goto end
:level140
echo %1=140> %2
goto end
:level139
echo %1=139> %2
goto end
:level138
echo %1=138> %2
goto end
:level137
echo %1=137> %2
goto end
:level136
echo %1=136> %2
goto end
:level135
echo %1=135> %2
goto end
:level134
echo %1=134> %2
goto end
:level133
echo %1=133> %2
goto end
:level132
echo %1=132> %2
goto end
:level131
echo %1=131> %2
goto end
:level130
echo %1=130> %2
goto end
:level129
echo %1=129> %2
goto end
:level128
echo %1=128> %2
goto end
:level127
echo %1=127> %2
goto end
:level126
echo %1=126> %2
goto end
:level125
echo %1=125> %2
goto end
:level124
echo %1=124> %2
goto end
:level123
echo %1=123> %2
goto end
:level122
echo %1=122> %2
goto end
:level121
echo %1=121> %2
goto end
:level120
echo %1=120> %2
goto end
:level119
echo %1=119> %2
goto end
:level118
echo %1=118> %2
goto end
:level117
echo %1=117> %2
goto end
:level116
echo %1=116> %2
goto end
:level115
echo %1=115> %2
goto end
:level114
echo %1=114> %2
goto end
:level113
echo %1=113> %2
goto end
:level112
echo %1=112> %2
goto end
:level111
echo %1=111> %2
goto end
:level110
echo %1=110> %2
goto end
:level109
echo %1=109> %2
goto end
:level108
echo %1=108> %2
goto end
:level107
echo %1=107> %2
goto end
:level106
echo %1=106> %2
goto end
:level105
echo %1=105> %2
goto end
:level104
echo %1=104> %2
goto end
:level103
echo %1=103> %2
goto end
:level102
echo %1=102> %2
goto end
:level101
echo %1=101> %2
goto end
:level100
echo %1=100> %2
goto end
:level99
echo %1=99> %2
goto end
:level98
echo %1=98> %2
goto end
:level97
echo %1=97> %2
goto end
:level96
echo %1=96> %2
goto end
:level95
echo %1=95> %2
goto end
:level94
echo %1=94> %2
goto end
:level93
echo %1=93> %2
goto end
:level92
echo %1=92> %2
goto end
:level91
echo %1=91> %2
goto end
:level90
echo %1=90> %2
goto end
:level89
echo %1=89> %2
goto end
:level88
echo %1=88> %2
goto end
:level87
echo %1=87> %2
goto end
:level86
echo %1=86> %2
goto end
:level85
echo %1=85> %2
goto end
:level84
echo %1=84> %2
goto end
:level83
echo %1=83> %2
goto end
:level82
echo %1=82> %2
goto end
:level81
echo %1=81> %2
goto end
:level80
echo %1=80> %2
goto end
:level79
echo %1=79> %2
goto end
:level78
echo %1=78> %2
goto end
:level77
echo %1=77> %2
goto end
:level76
echo %1=76> %2
goto end
:level75
echo %1=75> %2
goto end
:level74
echo %1=74> %2
goto end
:level73
echo %1=73> %2
goto end
:level72
echo %1=72> %2
goto end
:level71
echo %1=71> %2
goto end
:level70
echo %1=70> %2
goto end
:level69
echo %1=69> %2
goto end
:level68
echo %1=68> %2
goto end
:level67
echo %1=67> %2
goto end
:level66
echo %1=66> %2
goto end
:level65
echo %1=65> %2
goto end
:level64
echo %1=64> %2
goto end
:level63
echo %1=63> %2
goto end
:level62
echo %1=62> %2
goto end
:level61
echo %1=61> %2
goto end
:level60
echo %1=60> %2
goto end
:level59
echo %1=59> %2
goto end
:level58
echo %1=58> %2
goto end
:level57
echo %1=57> %2
goto end
:level56
echo %1=56> %2
goto end
:level55
echo %1=55> %2
goto end
:level54
echo %1=54> %2
goto end
:level53
echo %1=53> %2
goto end
:level52
echo %1=52> %2
goto end
:level51
echo %1=51> %2
goto end
:level50
echo %1=50> %2
goto end
:level49
echo %1=49> %2
goto end
:level48
echo %1=48> %2
goto end
:level47
echo %1=47> %2
goto end
:level46
echo %1=46> %2
goto end
:level45
echo %1=45> %2
goto end
:level44
echo %1=44> %2
goto end
:level43
echo %1=43> %2
goto end
:level42
echo %1=42> %2
goto end
:level41
echo %1=41> %2
goto end
:level40
echo %1=40> %2
goto end
:level39
echo %1=39> %2
goto end
:level38
echo %1=38> %2
goto end
:level37
echo %1=37> %2
goto end
:level36
echo %1=36> %2
goto end
:level35
echo %1=35> %2
goto end
:level34
echo %1=34> %2
goto end
:level33
echo %1=33> %2
goto end
:level32
echo %1=32> %2
goto end
:level31
echo %1=31> %2
goto end
:level30
echo %1=30> %2
goto end
:level29
echo %1=29> %2
goto end
:level28
echo %1=28> %2
goto end
:level27
echo %1=27> %2
goto end
:level26
echo %1=26> %2
goto end
:level25
echo %1=25> %2
goto end
:level24
echo %1=24> %2
goto end
:level23
echo %1=23> %2
goto end
:level22
echo %1=22> %2
goto end
:level21
echo %1=21> %2
goto end
:level20
echo %1=20> %2
goto end
:level19
echo %1=19> %2
goto end
:level18
echo %1=18> %2
goto end
:level17
echo %1=17> %2
goto end
:level16
echo %1=16> %2
goto end
:level15
echo %1=15> %2
goto end
:level14
echo %1=14> %2
goto end
:level13
echo %1=13> %2
goto end
:level12
echo %1=12> %2
goto end
:level11
echo %1=11> %2
goto end
:level10
echo %1=10> %2
goto end
:level9
echo %1=9> %2
goto end
:level8
echo %1=8> %2
goto end
:level7
echo %1=7> %2
goto end
:level6
echo %1=6> %2
goto end
:level5
echo %1=5> %2
goto end
:level4
echo %1=4> %2
goto end
:level3
echo %1=3> %2
goto end
:level2
echo %1=2> %2
goto end
:level1
echo %1=1> %2
goto end
:level0
echo %1=0> %2
goto end
:end
