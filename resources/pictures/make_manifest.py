#!/usr/bin/env python3
"""Writes manifest.txt: every picture of the picture library mapped by meaning to an icon of the Breeze icon theme
(Debian package breeze-icon-theme) or to a glyph the look unit draws itself. Run it after changing the tables below;
it needs the icon theme installed, since it checks that every icon it names exists.

Line format (tab separated): form, picture name, source, optional tint.
  form    store | library | overlay   (the three picture forms, in their component order)
  source  breeze:<path under the theme folder> | glyph:<kind>[:args] | none (a picture without graphic)
  tint    #RRGGBB: the icon is drawn in that colour (the colour families of the button kinds)
"""
import os
import re
import sys

THEME = "/usr/share/icons/breeze"
HERE = os.path.dirname(os.path.abspath(__file__))
DIRS = ["actions", "status", "places", "devices", "mimetypes", "emblems", "apps", "preferences", "emotes", "categories"]

def icon(*candidates):
    for size in ("22", "32", "48"):
        for name in candidates:
            for d in DIRS:
                p = f"{d}/{size}/{name}.svg"
                if os.path.exists(os.path.join(THEME, p)):
                    return "breeze:" + p
    return None

# Meaning of each base name (the kind's name without "mk", its number and its colour) -> icons to try in order.
BASE = {
    "First": ["go-first"], "Prev": ["go-previous"], "Next": ["go-next"], "Last": ["go-last"],
    "Add": ["list-add"], "Delete": ["edit-delete"], "Record": ["view-calendar-journal", "document-edit"],
    "View": ["view-preview", "document-preview"], "Print": ["document-print"], "OK": ["dialog-ok"],
    "Cancel": ["dialog-cancel"], "No": ["dialog-cancel"], "Yes": ["dialog-ok"], "Close": ["application-exit"],
    "Abort": ["process-stop"], "Custom": ["dialog-ok"], "Ignore": ["dialog-ok"], "Help": ["help-contents", "help-about"], "Retry": ["view-refresh"],
    "All": ["financial-budget", "view-financial-list"], "Edit": ["document-edit"], "Analitic": ["view-list-details"],
    "Detalii": ["documentinfo", "view-list-text"], "Save": ["document-save"], "Plus": ["list-add"],
    "Unelte": ["tools", "configure"], "Config": ["configure"], "Stoc": ["package", "view-list-icons"],
    "Sold": ["view-financial-account-cash", "wallet-open"], "Intr": ["document-import"], "Transf": ["go-home"],
    "Ies": ["document-export"], "Bani": ["wallet-open", "view-currency-list"], "Mail": ["mail-message"],
    "BigExit": ["application-exit"], "PlusAdd": ["list-add"], "MinusDel": ["list-remove"], "FirstPag": ["go-top"],
    "LastPag": ["go-bottom"], "PrevPag": ["go-up"], "NextPag": ["go-down"], "nPrev": ["go-previous-skip"],
    "nNext": ["go-next-skip"], "Find": ["edit-find"], "FindNext": ["go-down-search", "edit-find"],
    "Grafic": ["office-chart-line", "view-statistics"], "SaveAs": ["document-save-as"], "AddMic": ["list-add"],
    "DetaliiMic": ["view-list-details"], "DeleteMic": ["list-remove"], "Foaie": ["document-new"],
    "Split": ["view-split-left-right"], "Ceas": ["chronometer"], "BlueClose": ["window-close"],
    "BlueSearch": ["edit-find"], "BlueAdd": ["list-add"], "BlueDetalii": ["view-list-details"],
    "BlueEkiv": ["view-list-tree"], "BlueInfo": ["dialog-information"], "YesToAll": ["dialog-ok-apply"],
    "NoToAll": ["dialog-cancel"], "SagLeft": ["arrow-left"], "SagRight": ["arrow-right"], "SagDown": ["arrow-down"],
    "SagUp": ["arrow-up"], "CodBare": ["view-barcode", "view-barcode-qr"], "Balanta": ["whitebalance", "view-financial-list"],
    "Guys": ["system-users", "group"], "Semafor": ["flag"], "Lupa": ["zoom-in"], "DiskIn": ["document-import"],
    "DiskOut": ["document-export"], "DocStar": ["bookmark-new"], "Certif": ["view-certificate"],
    "Contract": ["document-sign", "document-edit-sign"], "DocIn": ["document-import"], "Suport": ["help-feedback"],
    "Subunit": ["go-home"], "FileIn": ["document-import"], "FileOut": ["document-export"], "Clasif": ["view-sort"],
    "FilesBlue": ["document-multiple", "folder-documents"], "Tools": ["tools"], "Angrenaj": ["configure"],
    "Blocaj": ["object-locked"], "Keie": ["database-change-key", "application-pgp-keys"], "Steag": ["flag"],
    "Blitz": ["flash"], "Clock": ["chronometer"], "Dosare": ["folder"], "Expert": ["tools-wizard"],
    "Rubic": ["games-config-options"], "BluePlay": ["media-playback-start"], "BlueRec": ["media-record"],
    "Constante": ["code-variable", "format-number-percent"], "MainExit": ["system-log-out"], "Exit": ["application-exit"],
    "Word": ["x-office-document"], "Excel": ["x-office-spreadsheet"], "Pivot": ["x-office-spreadsheet"],
    "Suplim": ["list-add"], "Color": ["color-management"], "Etaj": ["format-list-ordered"], "Pie": ["office-chart-pie"],
    "X": ["edit-delete"], "Calendar": ["view-calendar"], "CalendarBack": ["view-calendar-day"],
    "CalendarBlocat": ["view-calendar-tasks"], "CalendarNext": ["view-calendar-week"],
    "Calendar2Next": ["view-calendar-week"], "CasaIn": ["view-financial-account-cash"], "Checklist": ["view-task"],
    "Cutie": ["package"], "Cutii": ["object-group"], "DocHelp": ["help-contents"], "DocMin": ["document-close"],
    "DocOut": ["document-export"], "DocX": ["document-close"], "Folder": ["folder"], "Lacat": ["object-locked"],
    "List": ["view-list-text"], "Plic": ["mail-unread"], "Puncte": ["overflow-menu"], "Refresh": ["view-refresh"],
    "Zar": ["roll"], "InfoAdanc": ["help-about"], "InfoStroke": ["dialog-information"], "Custodie": ["security-high"],
    "Discount": ["format-number-percent"], "Echiv": ["exchange-positions"], "Factura": ["view-financial-list"],
    "MinusOrange": ["list-remove"], "PlusAlbastru": ["list-add"], "PlusVerde": ["list-add"], "Promo": ["emblem-favorite"],
    "Stea": ["rating", "draw-star"], "Taxe": ["taxes-finances"], "Transfer": ["exchange-positions"],
    "XRosu": ["window-close"], "Limba": ["preferences-desktop-locale"], "bArhiva": ["archive-insert"],
    "bAsoc": ["insert-link"], "bExpert": ["tools-wizard"], "bJurnal": ["view-calendar-journal"],
    "bList2D": ["view-list-details"], "bMail": ["mail-message"], "bPrint": ["document-print"],
    "bToate": ["edit-select-all"], "bToWord": ["x-office-document"], "Camion": ["transform-move", "go-next"],
    "ColorPicker": ["color-picker"], "MeniuBlue": ["application-menu"], "MeniuBlueYellow": ["application-menu"],
    "CloudDown": ["cloud-download"], "CloudUp": ["cloud-upload"], "DarkMode": ["kstars_planets", "color-management"],
    "LightMode": ["kstars_solarsystem", "color-management"], "DesignExport": ["document-export"],
    "DesignReset": ["edit-reset"], "DesignEdit": ["draw-brush"], "Reset": ["edit-reset"], "LoginUser": ["user"],
    "LoginPassword": ["dialog-password"], "ToolbVert": ["view-split-left-right"], "ToolbOriz": ["view-split-top-bottom"],
    "Ekiv": ["view-list-tree"], "Info": ["dialog-information"], "DocBlank": ["document-new"], "DocPlus": ["document-new"],
    "DocArrows": ["document-swap", "exchange-positions"], "DocCheck": ["document-edit-verify", "dialog-ok-apply"],
    "DocEdit": ["document-edit"], "Foc": ["flash"],
}
# Names no icon fits: our own glyphs.
GLYPH_BASE = {
    "Vorbin": "glyph:mark:2E79A7", "ZUDA": "glyph:mark:A06020", "DivuviRavev": "glyph:mark:6040A0",
    "AccentRed": "glyph:dot:D03030", "AccentBlue": "glyph:dot:2E79D7", "AccentGreen": "glyph:dot:2EA043",
    "AccentOrange": "glyph:dot:E07A10", "AccentPurple": "glyph:dot:8040C0", "AccentTeal": "glyph:dot:108C8C",
    "AccentWhite": "glyph:dot:F4F4F4",
}
COLOURS = {"DarkBlue": "#1F3A8A", "Blue": "#2E79D7", "Turquaz": "#119DA4", "Green": "#2EA043", "Red": "#D03030",
           "Orange": "#E07A10"}
# Library pictures named by the kinds but not shipped: their kinds fall back to the mkVorbin picture.
NOT_SHIPPED = {"Pivot", "Suplim", "Etaj", "Pie", "X1", "DiskIn1", "DiskOut1", "Mail2", "Calendar2Next", "Pivot3"}
EXCEPTIONS = {0: "nFirst", 1: "Precedent", 2: "Urmator", 3: "nLast", 6: "Jurnal", 7: "VIZUAL", 12: "EMPTYBITMAP",
              13: "OK", 14: "NU", 15: "EXIT", 16: "CANCEL", 18: "EMPTYBITMAP", 19: "BUGET", 26: "BUNELTE", 30: "BINTR",
              31: "BSEDIU", 32: "BIES", 33: "BBANI", 60: "OK", 61: "NU", 96: "MAINEXITIMG", 97: "EXITMIC",
              117: "ExitMic1", 130: "BBani1", 131: "BBani2", 132: "BBani3", 133: "BBani4", 134: "BBani5", 137: "Nu1",
              154: "BIntr1", 155: "BIes1", 156: "BSediu1", 157: "BUnelte1", 158: "BUnelte2", 162: "Vizual1",
              169: "BUnelte3", 276: "bMeniuBlue", 277: "bMeniuBlueYellow", 278: "bZUDA"}

STORE = [
    ("Warning", ["dialog-warning"]), ("Surub", ["configure"]), ("Interzis", ["emblem-unavailable", "dialog-cancel"]),
    ("Permis", ["dialog-ok-apply"]), ("Linii", ["format-justify-fill"]), ("LookupFace", "glyph:face:F4F4F4:D8D8D8"),
    ("Mijloc", "glyph:face:E8E8E8:C8C8C8"), ("Hartie", "glyph:face:FFFFFF:EFEFEF"), ("Anulat", ["edit-delete"]),
    ("crescator", ["view-sort-ascending"]), ("GrupX", ["group-delete"]), ("Grup0", ["group"]),
    ("Vorbin", "glyph:mark:2E79A7"), ("EmptyBitmap", "none"), ("Radio", "glyph:radio"), ("Check", "glyph:check"),
    ("Hand", ["hand", "transform-browse"]), ("Operat", ["dialog-ok-apply"]), ("Blocat", ["object-locked"]),
    ("Selector", ["arrow-right"]), ("BlueClose", ["window-close"]), ("descrescator", ["view-sort-descending"]),
    ("NewTask", ["task-new"]), ("Compuse", ["view-list-tree"]), ("Serii", ["format-list-ordered"]),
    ("Info", ["dialog-information"]), ("NoFilter", ["edit-clear-list", "view-filter"]),
    ("XImageDate", "glyph:face:A9C8E8:6D8FB8"), ("XImageListe", "glyph:face:C8D8B8:8FA878"),
    ("XImageService", "glyph:face:D8C8A8:B09060"), ("NewMess", ["mail-unread-new"]),
    ("TouchGreen", "glyph:face:7CC47C:3E8E3E"), ("TouchOrange", "glyph:face:F2B36B:D07A1A"),
    ("TouchPerl", "glyph:face:F4F1EA:D6D0C2"), ("TouchPerlW", "glyph:face:FAF8F4:E2DED4"),
    ("TouchPerlH", "glyph:face:ECE8DE:CCC4B2"), ("ImageService", "glyph:face:D8C8A8:B09060"),
    ("ImageListe", "glyph:face:C8D8B8:8FA878"), ("ImageDate", "glyph:face:A9C8E8:6D8FB8"),
    ("TouchPink", "glyph:face:F2B8C8:D07890"), ("TouchBLUE", "glyph:face:8CB8F0:3E78C8"),
    ("TOUCHRED", "glyph:face:F09090:C83E3E"), ("Adaugare", ["list-add"]), ("TouchPerlMic", "glyph:face:F4F1EA:D6D0C2"),
    ("SiglaKalvorbinImgLX", "glyph:mark:2E79A7"), ("MainTitleBarSliceEX", "glyph:face:8A4507:3A2003"),
    ("SiglaKalvorbinImgX", "glyph:mark:2E79A7"), ("Atentie", ["emblem-important", "dialog-warning"]),
]
LIBRARY_EXTRA = [("Ceas", ["chronometer"]), ("ButtonFace", "glyph:face:F4F4F4:DCDCDC"),
                 ("TitleFace", "glyph:face:8A4507:3A2003"), ("StopModi", ["process-stop"]),
                 ("GridSortDown", ["view-sort-descending"]), ("GridSortUp", ["view-sort-ascending"]),
                 ("GridSortUpDown", ["view-sort"]), ("ForSigla", "none"), ("Date1", ["view-calendar"]),
                 ("Date2", ["view-calendar-day"]), ("Tab", "glyph:face:E4E4E4:C4C4C4"), ("Nav", ["compass", "go-jump"]),
                 ("MenuTabCtrlFace120", "glyph:tabface:6D8FB8:3E5E88"), ("MenuTabCtrlFace120L", "glyph:tabface:D8E4F0:A8BCD4")]
# The logo pieces of the main window's title band, drawn by us.
LIBRARY_EXTRA += [(f"Sigla{ink}{pct}{piece}", f"glyph:logo:{ink}:{pct}:{piece}")
                  for ink in ("Black", "White") for pct in (100, 60, 20) for piece in ("L", "R", "M")]
LIBRARY_EXTRA += [(f"BtnFace{i}", "glyph:face:%02X%02X%02X:%02X%02X%02X" % (
    200 + (i * 7) % 50, 200 + (i * 13) % 50, 200 + (i * 29) % 50,
    140 + (i * 7) % 50, 140 + (i * 13) % 50, 140 + (i * 29) % 50)) for i in range(1, 20)]

def source_of(spec, where):
    if isinstance(spec, str):
        return spec
    s = icon(*spec)
    if not s:
        sys.exit(f"no icon for {where}: {spec}")
    return s

def main():
    kinds = re.findall(r"^KALV_BUTTON_KIND\((\w+)\)", open(os.path.join(HERE, "../../services/KalvButtonKinds.def")).read(), re.M)
    assert len(kinds) == 589, len(kinds)
    lines = []
    for name, spec in STORE:
        lines.append(("store", name, source_of(spec, name), ""))
    seen = set()
    library, overlay = [], []
    for i, kind in enumerate(kinds):
        pic = EXCEPTIONS.get(i, kind[2:])
        if pic.upper() in seen or pic in NOT_SHIPPED:
            continue
        seen.add(pic.upper())
        if pic.upper() == "EMPTYBITMAP":
            library.append(("library", "EmptyBitmap", "none", ""))
            continue
        base = kind[2:]
        m = re.match(r"(.*)_(DarkBlue|Blue|Turquaz|Green|Red|Orange)$", base)
        tint = ""
        if m:
            base, tint = m.group(1), COLOURS[m.group(2)]
        base = re.sub(r"\d+$", "", base)
        if base in GLYPH_BASE:
            src = GLYPH_BASE[base]
        else:
            src = source_of(BASE[base], kind)
        # The colour families are the newer pictures: they come with the overlay.
        (overlay if tint else library).append(("overlay" if tint else "library", pic, src, tint))
    for name, spec in LIBRARY_EXTRA:
        if name.upper() in seen:
            continue
        seen.add(name.upper())
        library.append(("library", name, source_of(spec, name), ""))
    lines += library + overlay
    with open(os.path.join(HERE, "manifest.txt"), "w") as out:
        out.write("# Pictures of the picture library: form, name, source, tint. Written by make_manifest.py.\n")
        for form, name, src, tint in lines:
            out.write("\t".join([form, name, src] + ([tint] if tint else [])) + "\n")
    print(len(lines), "pictures")

if __name__ == "__main__":
    main()
