#!/usr/bin/env python3
"""Writes the resource script of a test filter plug-in with its description resources:
"PiPL" property lists, or "PiMI" with "_8BFM" in the older form, and two PiPL resources
that do not fit in their own size. Usage: make_plugin_resources.py <plugin> <out.rc>"""
import os
import struct
import sys


def key(code):
    # the four characters read as a big-endian number, stored little-endian
    return struct.pack('<I', int.from_bytes(code.encode('ascii'), 'big'))


def prop(code, data):
    data += b'\0' * (-len(data) % 4)
    return b'8BIM' + key(code) + struct.pack('<II', 0, len(data)) + data


def pstr(text):
    raw = text.encode('cp932')
    return bytes([len(raw)]) + raw


def pipl(category, name, entry, modes=0x50, fici=False, props=None):
    items = props if props is not None else [
        prop('kind', key('8BFM')),
        prop('mode', bytes([modes, 0, 0, 0])),
        prop('catg', pstr(category)),
        prop('name', pstr(name)),
        prop('wx86', entry.encode('ascii') + b'\0'),
    ]
    if fici:
        items.append(prop('fici', bytes(10) + bytes([0x08]) + bytes(5)))
    return struct.pack('<hiI', 1, 0, len(items)) + b''.join(items)


def pimi(category, modes):
    return struct.pack('<h', 1) + category.encode('cp932') + b'\0' + bytes(10) + struct.pack('<h', modes) + bytes(4)


def title(name):
    return struct.pack('<h', 1) + name.encode('cp932') + b'\0'


PLUGINS = {
    'testa': [
        ('PiPL', 1, pipl('テスト B', '反転', 'InvertMain', fici=True)),
        ('PiPL', 2, pipl('Test A', 'Bad planes', 'BadPlanesMain')),
        ('PiPL', 3, pipl('Test A', 'Cancel', 'CancelMain')),
        ('PiPL', 4, pipl('Test A', 'Services', 'ServicesMain')),
        ('PiPL', 5, pipl('Test A', 'Outside', 'OutsideMain')),
        ('PiPL', 6, pipl('Test A', 'Mask', 'MaskMain', fici=True)),
        # a property count the resource cannot hold
        ('PiPL', 7, struct.pack('<hiI', 1, 0, 0x7FFFFFFF) + prop('name', pstr('Huge count'))),
        # a name longer than its property
        ('PiPL', 8, pipl('', '', '', props=[prop('kind', key('8BFM')), prop('mode', bytes([0x50, 0, 0, 0])),
                                               prop('name', bytes([200, 65, 66, 67])),
                                               prop('wx86', b'InvertMain\0')])),
    ],
    'oldform': [
        ('PiMI', 1, pimi('Test A', 2 | 8)),
        ('_8BFM', 1, title('Old')),
    ],
    'both': [
        ('PiPL', 1, pipl('Test A', 'Both', 'InvertMain')),
        ('PiPL', 2, pipl('Test A', 'Services', 'ServicesMain')),
        ('PiMI', 1, pimi('Test A', 2 | 8)),
        ('_8BFM', 1, title('Both old')),
    ],
    # a name of 41 bytes whose 40th is the first of a double-byte character
    'long': [
        ('PiPL', 1, pipl('長い名前', 'x' + 'テ' * 20, 'InvertMain')),
    ],
    # asks for its input at half the size (inputRate 2.0)
    'rate': [
        ('PiPL', 1, pipl('Rate', 'Half', 'HalfMain')),
    ],
    'slow': [
        ('PiPL', 1, pipl('Slow', 'Slow', 'InvertMain')),
    ],
    # writes the record's fields that are the host's to fill, then gives up
    'rogue': [
        ('PiPL', 1, pipl('Rogue', 'Rogue', 'RogueMain')),
    ],
}


def main():
    plugin, out = sys.argv[1], sys.argv[2]
    folder = os.path.dirname(os.path.abspath(out))
    lines = ['#pragma code_page(65001)']
    for i, (kind, number, data) in enumerate(PLUGINS[plugin]):
        stem = os.path.splitext(os.path.basename(out))[0]
        path = os.path.join(folder, f'{stem}_{i}.bin')
        with open(path, 'wb') as f:
            f.write(data)
        lines.append(f'{number} {kind} "{path}"')
    with open(out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


main()
