#!/usr/bin/env python3
"""Builds run/obook.txt from a table of named opening lines (eco, name, plies, moves).

Only main lines of the openings strong players choose are kept: a line is taken when its
name starts with one of the FAMILIES prefixes and contains none of the AVOID words. Each
line is cut to at most MAX_PLIES plies; lines shorter than MIN_PLIES and lines that are a
prefix of another kept line are dropped, since the longer line marks the same positions.

    scripts/make_book.py /work/shared/openings.tsv > run/obook.txt
"""
import sys

MIN_PLIES = 8
MAX_PLIES = 20
FIRST_MOVES = {"e2e4", "d2d4", "c2c4", "g1f3", "g2g3"}

FAMILIES = [
    # 1. e4 e5
    "Ruy Lopez: Closed", "Ruy Lopez: Morphy Defense", "Ruy Lopez: Berlin Defense",
    "Ruy Lopez: Open", "Ruy Lopez: Marshall Attack", "Ruy Lopez: Exchange Variation",
    "Italian Game: Giuoco Piano", "Italian Game: Giuoco Pianissimo",
    "Italian Game: Two Knights Defense, Modern Bishop's Opening",
    "Italian Game: Two Knights Defense, Polerio Defense", "Italian Game: Two Knights Defense, Knorre",
    "Scotch Game: Classical", "Scotch Game: Schmidt", "Scotch Game: Mieses",
    "Petrov's Defense: Classical Attack", "Petrov's Defense: Modern Attack",
    "Petrov's Defense: Three Knights", "Four Knights Game: Spanish",
    # Sicilian
    "Sicilian Defense: Najdorf", "Sicilian Defense: Scheveningen", "Sicilian Defense: Dragon",
    "Sicilian Defense: Classical", "Sicilian Defense: Richter-Rauzer", "Sicilian Defense: Sozin",
    "Sicilian Defense: Lasker-Pelikan", "Sicilian Defense: Taimanov", "Sicilian Defense: Kan",
    "Sicilian Defense: Alapin", "Sicilian Defense: Four Knights",
    "Sicilian Defense: Accelerated Dragon", "Sicilian Defense: Nyezhmetdinov-Rossolimo",
    "Sicilian Defense: Moscow", "Sicilian Defense: Closed",
    # French, Caro-Kann, Pirc, Modern, Scandinavian, Alekhine
    "French Defense: Winawer", "French Defense: Classical", "French Defense: Tarrasch",
    "French Defense: Advance", "French Defense: Rubinstein", "French Defense: Steinitz",
    "French Defense: McCutcheon", "French Defense: Exchange",
    "Caro-Kann Defense: Classical", "Caro-Kann Defense: Advance", "Caro-Kann Defense: Panov",
    "Caro-Kann Defense: Karpov", "Caro-Kann Defense: Exchange",
    "Pirc Defense: Classical", "Pirc Defense: Austrian", "Pirc Defense: 150 Attack",
    "Modern Defense: Standard", "Modern Defense: Two Knights",
    "Scandinavian Defense: Main Line", "Scandinavian Defense: Mieses-Kotroc",
    "Scandinavian Defense: Modern", "Scandinavian Defense: Classical",
    "Scandinavian Defense: Lasker", "Scandinavian Defense: Valencian",
    "Alekhine Defense: Modern", "Alekhine Defense: Four Pawns", "Alekhine Defense: Exchange",
    # 1. d4
    "Queen's Gambit Declined: Orthodox", "Queen's Gambit Declined: Tartakower",
    "Queen's Gambit Declined: Lasker", "Queen's Gambit Declined: Exchange",
    "Queen's Gambit Declined: Ragozin", "Queen's Gambit Declined: Semi-Tarrasch",
    "Queen's Gambit Declined: Harrwitz", "Queen's Gambit Declined: Modern",
    "Queen's Gambit Declined: Three Knights", "Queen's Gambit Declined: Vienna",
    "Queen's Gambit Accepted: Classical", "Queen's Gambit Accepted: Normal",
    "Queen's Gambit Accepted: Main", "Slav Defense", "Semi-Slav Defense",
    "Nimzo-Indian Defense", "Queen's Indian Defense", "King's Indian Defense",
    "Grünfeld Defense", "Benoni Defense: Modern", "Benoni Defense: Classical",
    "Benoni Defense: Fianchetto", "Benoni Defense: King's Pawn Line",
    "Dutch Defense: Leningrad", "Dutch Defense: Classical", "Dutch Defense: Stonewall",
    "Catalan Opening", "Bogo-Indian Defense", "Tarrasch Defense: Classical",
    "Tarrasch Defense: Prague",
    # 1. c4, 1. Nf3, 1. g3
    "English Opening: Symmetrical", "English Opening: King's English",
    "English Opening: Anglo-Indian", "English Opening: Agincourt", "English Opening: Closed",
    "English Opening: Anglo-Grünfeld", "Réti Opening", "King's Indian Attack",
]

# Sharp or dubious sidelines, traps and names that mark a line strong players avoid.
AVOID = [
    "Gambit", "Countergambit", "Trap", "Pterodactyl", "Wing Attack", "Swiss Cheese",
    "Nadanian", "Gunderam", "Thunderbunny", "Smith-Morra", "Kveinis", "Gaw-Paw", "Godiva",
    "Alatortsev-Lisitsyn", "Bernard Defense", "Stockholm", "Peresypkin", "Ivkov",
    "Poisoned Pawn Accepted", "Rellstab", "Monticelli", "Spassky System3", "Cracow",
    "Therkatz", "Gunsberg Counterattack", "Wimpy", "Metger", "Soultanbeieff", "Gledhill",
    "Boor Attack", "Sherzer", "Kupreichik", "Basman", "Haiti",
]


def wanted(name):
    if not any(name.startswith(f) for f in FAMILIES):
        return False
    # The Queen's Gambit is a main line despite its name; other gambits are not.
    rest = name[len("Queen's Gambit"):] if name.startswith("Queen's Gambit") else name
    return not any(word in rest for word in AVOID)


def main(path):
    lines = []
    with open(path, encoding="utf-8") as table:
        next(table)
        for row in table:
            eco, name, _, moves = row.rstrip("\n").split("\t")
            plies = moves.split()
            if len(plies) < MIN_PLIES or plies[0] not in FIRST_MOVES or not wanted(name):
                continue
            lines.append((eco, " ".join(plies[:MAX_PLIES])))
    texts = sorted({text for _, text in lines})
    kept = [t for i, t in enumerate(texts)
            if not (i + 1 < len(texts) and texts[i + 1].startswith(t + " "))]
    print("# Tavik opening book: one line of moves from the start position per line.")
    print("# Main lines of opening theory, 8 to 20 plies, made by scripts/make_book.py.")
    for text in kept:
        print(text)
    print(f"{len(kept)} lines", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/work/shared/openings.tsv")
