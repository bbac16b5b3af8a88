# Writes the default theme FILE as a byte array kDefaultTheme into OUT (an include file of
# Xc12FileData5.cpp).
file(READ ${FILE} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}.tmp "const unsigned char kDefaultTheme[] = {\n${bytes}};\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
