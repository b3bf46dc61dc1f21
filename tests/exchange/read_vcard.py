# Parses a vCard file with python3-vobject and prints, per card, one property per line as
# NAME|TYPES|VALUE (values with their line ends shown as \n), a line "--" after each card.
# The file "-" is standard input.
import sys

import vobject

source = sys.stdin.fileno() if sys.argv[1] == "-" else sys.argv[1]
with open(source, encoding="utf-8", newline="") as f:
    text = f.read()
for card in vobject.readComponents(text, validate=True):
    for child in card.getChildren():
        if child.name in ("VERSION",):
            continue
        value = child.value
        if child.name == "N":
            value = ";".join([value.family, value.given])
        elif child.name == "ADR":
            value = value.street
        types = ",".join(sorted(t.upper() for t in child.params.get("TYPE", [])))
        print(f"{child.name}|{types}|{str(value).replace(chr(10), chr(92) + 'n')}")
    print("--")
