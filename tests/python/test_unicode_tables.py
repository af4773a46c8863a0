"""Checks the generated Unicode 16.0 tables against the interpreter's own
Unicode data (Unicode 14.0 in Debian's Python 3.11), so that a broken
generator cannot go unnoticed."""

import importlib.util
import os
import pathlib
import subprocess
import unicodedata

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("TAMRIC_BUILD_DIR", "build/release"))
SOURCE_DIR = pathlib.Path(os.environ.get("TAMRIC_SOURCE_DIR", "."))

NOT_PRINTABLE_CATEGORIES = {"Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"}

# Other_Grapheme_Extend (Unicode 16.0), which unicodedata does not expose:
# Grapheme_Extend is Mn + Me + this list.
OTHER_GRAPHEME_EXTEND = [
    (0x09BE, 0x09BE), (0x09D7, 0x09D7), (0x0B3E, 0x0B3E), (0x0B57, 0x0B57),
    (0x0BBE, 0x0BBE), (0x0BD7, 0x0BD7), (0x0CC0, 0x0CC0), (0x0CC2, 0x0CC2),
    (0x0CC7, 0x0CC8), (0x0CCA, 0x0CCB), (0x0CD5, 0x0CD6), (0x0D3E, 0x0D3E),
    (0x0D57, 0x0D57), (0x0DCF, 0x0DCF), (0x0DDF, 0x0DDF), (0x1715, 0x1715),
    (0x1734, 0x1734), (0x1B35, 0x1B35), (0x1B3B, 0x1B3B), (0x1B3D, 0x1B3D),
    (0x1B43, 0x1B44), (0x1BAA, 0x1BAA), (0x1BF2, 0x1BF3), (0x200C, 0x200C),
    (0x302E, 0x302F), (0xA953, 0xA953), (0xA9C0, 0xA9C0), (0xFF9E, 0xFF9F),
    (0x111C0, 0x111C0), (0x11235, 0x11235), (0x1133E, 0x1133E), (0x1134D, 0x1134D),
    (0x11357, 0x11357), (0x113B8, 0x113B8), (0x113C2, 0x113C2), (0x113C5, 0x113C5),
    (0x113C7, 0x113C9), (0x113CF, 0x113CF), (0x114B0, 0x114B0), (0x114BD, 0x114BD),
    (0x115AF, 0x115AF), (0x116B6, 0x116B6), (0x11930, 0x11930), (0x1193D, 0x1193D),
    (0x11F41, 0x11F41), (0x16FF0, 0x16FF1), (0x1D165, 0x1D166), (0x1D16D, 0x1D172),
    (0xE0020, 0xE007F),
]

# Characters assigned in Unicode 14.0 whose relevant properties changed by 16.0.
# Grapheme_Extend: AHOM CONSONANT SIGN MEDIAL RA went from Mn to Mc.
KNOWN_GRAPHEME_EXTEND_CHANGES = {0x1171E: False}
# General category: no change between 14.0 and 16.0 touches printability.
KNOWN_PRINTABLE_CHANGES = {}

# Characters newly assigned by Unicode 15.0, 15.1 and 16.0.
NEW_SINCE_14 = 4489 + 627 + 5185


def expand(ranges):
    out = set()
    for first, last in ranges:
        out.update(range(first, last + 1))
    return out


@pytest.fixture(scope="module")
def tables():
    tool = BUILD_DIR / "tools" / "unicode_dump"
    text = subprocess.run([str(tool)], check=True, capture_output=True, text=True).stdout
    ranges = {"not_printable": [], "grapheme_extend": []}
    for line in text.splitlines():
        name, first, last = line.split()
        ranges[name].append((int(first, 16), int(last, 16)))
    return ranges


def assigned_in_14():
    for cp in range(0x110000):
        category = unicodedata.category(chr(cp))
        if category != "Cn":
            yield cp, category


def test_ranges_are_sorted_and_disjoint(tables):
    for ranges in tables.values():
        assert ranges
        for (a_first, a_last), (b_first, b_last) in zip(ranges, ranges[1:]):
            assert a_first <= a_last < b_first - 1 and b_first <= b_last
        assert ranges[-1][1] <= 0x10FFFF


def test_printability_matches_unicodedata(tables):
    not_printable = expand(tables["not_printable"])
    mismatches = []
    for cp, category in assigned_in_14():
        expected = category in NOT_PRINTABLE_CATEGORIES and cp != 0x20
        expected = KNOWN_PRINTABLE_CHANGES.get(cp, expected)
        if (cp in not_printable) != expected:
            mismatches.append(f"U+{cp:04X} {category}")
    assert not mismatches, mismatches[:50]


def test_grapheme_extend_matches_unicodedata(tables):
    grapheme_extend = expand(tables["grapheme_extend"])
    other = expand(OTHER_GRAPHEME_EXTEND)
    mismatches = []
    for cp, category in assigned_in_14():
        expected = category in ("Mn", "Me") or cp in other
        expected = KNOWN_GRAPHEME_EXTEND_CHANGES.get(cp, expected)
        if (cp in grapheme_extend) != expected:
            mismatches.append(f"U+{cp:04X} {category}")
    assert not mismatches, mismatches[:50]


def test_characters_new_since_14_are_assigned(tables):
    # Code points unassigned in 14.0 but printable in the table must be among
    # the newly assigned characters; nearly all of those are printable (a few
    # new format characters are not).
    not_printable = expand(tables["not_printable"])
    newly_printable = sum(1 for cp in range(0x110000)
                          if unicodedata.category(chr(cp)) == "Cn" and cp not in not_printable)
    assert NEW_SINCE_14 - 100 <= newly_printable <= NEW_SINCE_14


def test_generator_decodes_the_package_range_format():
    spec = importlib.util.spec_from_file_location(
        "gen_unicode_tables", SOURCE_DIR / "scripts" / "gen_unicode_tables.py")
    generator = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(generator)
    # General_Category=Control as the package stores it.
    assert generator.decode_ranges("Afhegg") == [(0x00, 0x1F), (0x7F, 0x9F)]
    assert generator.subtract_point([(0x10, 0x30)], 0x20) == [(0x10, 0x1F), (0x21, 0x30)]
    assert generator.merge([(5, 6), (0, 2), (3, 3)]) == [(0, 3), (5, 6)]
