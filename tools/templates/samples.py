"""Made-up contents for the review images of the label layouts (never part of a template)."""

WAYBILL = {
    "edAvsAdr1": "Norrviks Trävaror AB", "edAvsAdr2": "Industrivägen 12",
    "edAvsOrt": "702 27 Örebro", "edAvsAdr3": "702 27 Örebro", "edAvsTfn": "019-12 34 56",
    "edUtskriftDat": "2026-12-14", "edMotAdr1": "Byggcenter i Luleå AB",
    "edMotAdr2": "Storgatan 45", "edMotPostnummer": "972 38", "edMotOrt": "LULEÅ",
    "edLevAnv1": "Lossning vid port 3", "edLevAnv2": "Ring 30 min före ankomst",
    "edZorvNr": "1000000019", "sedSTE_KolliNr": "(00)55667756789003",
    "barSTE_KolliNr": "0055667756789003", "sedSTE_Postnumm": "97238",
    "barSTE_Postnummer": "42097238", "sedSTE_ZorvNr": "1000000019", "xedKolli": "3 / 4",
    "edWeight": "18 / 64", "edAvsGAN": "(96)7350012",
    "barSTE_AvsGAN": "931000000019967350012", "edTranspFrtg": "Mälardalens Åkeri",
    "edMotGAN": "4411872", "edBestOrt": "LULEÅ", "_edBestOrtKod": "LLA",
    "edAvisering": "0920-55 66 77", "barNr": "1000000019", "edEfterkravKr": "1 250,00",
    "edGironr": "123-4567", "edMotRef_1": "Order 88231", "edMotRef_2": "Order 88231",
    "edZorvNr_1": "1000000019", "edZorvNr_2": "(93)1000000019", "edZorvNr_3": "1000000019",
    "barSTE_Zorvnr": "931000000019", "sedSTE_KolliNr1": "(00)55667756789003",
    "sedSTE_KolliNr2": "(00)55667756789003", "xedKolli_1": "3 / 4", "xedKolli_2": "3 / 4",
    "edWeight_1": "18 / 64", "edWeight_2": "18 / 64", "edAvsAdr1_2": "Norrviks Trävaror AB",
    "edAvsAdr2_2": "Industrivägen 12", "edAvsOrt_2": "702 27 Örebro",
    "edMotAdr1_2": "Byggcenter i Luleå AB", "edMotAdr2_2": "Storgatan 45",
    "edMotPostnr_2": "972 38", "edMotOrt_2": "LULEÅ", "edMotAdr1_3": "Byggcenter i Luleå AB",
}
