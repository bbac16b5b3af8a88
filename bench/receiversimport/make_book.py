# Writes the receivers workbook of the import benchmark: a heading row and ROWS receivers in
# the eleven columns the import reads (the postcode as a number, as users type it).
import sys

import openpyxl

path, rows = sys.argv[1], int(sys.argv[2])
cities = ["Luleå", "Umeå", "Örebro", "Göteborg", "Malmö", "Visby", "Växjö", "Borås"]
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Mottagare")
ws.append(["Namn", "Adress", "Postnr", "Ort", "Land", "Leverans 1", "Leverans 2", "Destination",
           "GAN", "Telefon", "Pallnr"])
for i in range(rows):
    city = cities[i % len(cities)]
    ws.append([f"Åkeri {i} AB", f"Storgatan {i % 97}", 10000 + i * 37 % 89999, city, "SE",
               f"Port {i % 9}", "Ring före", f"{city} C", f"G-{i % 500}", f"0920-{i % 9999}",
               f"P-{i}"])
wb.save(path)
