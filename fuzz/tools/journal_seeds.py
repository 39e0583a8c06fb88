#!/usr/bin/env python3
"""Writes the seed inputs of the journal fuzz target into fuzz/corpus/journal/.

An input starts with the journal's kind (0: the input's own bytes, 1-3: made
by edits on a page document, 2-3 then damaged) and the page's shape (its
region count times four, plus how its regions are keyed: 0 word positions,
1 PAGE ids, 2 nothing, 3 every other one); two bytes per region follow (see
fuzz/fuzz_journal.cpp). Journals of the first kind are written here as the
program writes them: a header naming the file state and the regions'
identities, one edit a line.
"""
import json
import os

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, '..', 'corpus', 'journal')


def write(name, data):
    with open(os.path.join(corpus, name), 'wb') as f:
        f.write(data)


def page(n, keys):
    return bytes([(n << 2) | keys]) + bytes([3, 2] * n)


def region(k, text, type_=1, uid=0):
    # The outlines the target gives region k (first byte of its pair: 3).
    x = 20.0 * k
    return {"area": 0, "attr": 0, "kind": 0, "pts": [x, 3, x + 12, 3, x + 12, 9, x, 9],
            "table": -1, "text": text, "type": type_, "uid": uid}


def line(obj):
    return json.dumps(obj, separators=(',', ':'))


def journal(base_regions, records, fmt=2, base='d1'):
    header = {"base": base, "gt": "page_attributes.xml", "image": "page.png", "journal": fmt,
              "regions": base_regions, "written": "2026-12-01T10:00:00"}
    return ('\n'.join([line(header)] + [line(r) for r in records]) + '\n').encode()


def replace(index, uid, before, after):
    return {"edit": "Change", "steps": [{"step": "replaceRegion", "index": index, "region": uid,
                                         "before": before, "after": after}]}


def remove(index, uid, before):
    return {"edit": "Delete Region", "steps": [{"step": "removeRegion", "index": index, "region": uid,
                                                "before": before}]}


def insert(index, uid, after):
    return {"edit": "Add", "steps": [{"step": "insertRegion", "index": index, "region": uid, "after": after}]}


def move(index, to, uid):
    return {"edit": "Reorder Regions", "steps": [{"step": "moveRegion", "index": index, "to": to,
                                                  "region": uid}]}


w = [region(k, 'w%d' % k, 2) for k in range(4)]
for r in w:
    r['type'] = 1

# Own bytes: by word, by PAGE id, unkeyed, by index only (the older format).
words = [[1, 0], [2, 1], [3, 2]]
write('raw-words-change-delete', bytes([0]) + page(3, 0) + journal(words, [
    replace(1, 2, dict(w[1], uid=2), dict(w[1], uid=2, text='e1', type=3)),
    remove(0, 1, dict(w[0], uid=1)),
    insert(2, 9, dict(w[0], uid=9, text='new')),
    move(0, 1, 2),
]))
write('raw-words-undo-of-delete', bytes([0]) + page(3, 0) + journal(words, [
    remove(2, 3, dict(w[2], uid=3)),
    insert(2, 3, dict(w[2], uid=3)),
]))
write('raw-page-ids', bytes([0]) + page(3, 1) + journal([[1, 'r0'], [2, 'r1'], [3, 'r2']], [
    replace(2, 3, dict(w[2], uid=3), dict(w[2], uid=3, text='e1')),
    move(2, 0, 3),
]))
write('raw-unkeyed', bytes([0]) + page(3, 2) + journal([[1], [2], [3]], [
    replace(0, 1, dict(w[0], uid=1), dict(w[0], uid=1, text='e1')),
]))
# A region is gone from a page whose regions the file does not key: the
# next one takes its place, and must not take its edits.
gone = region(5, 'gone', 1)
write('raw-unkeyed-region-gone', bytes([0]) + page(1, 2) + journal([[1], [2]], [
    remove(0, 1, dict(gone, uid=1)),
    replace(0, 2, dict(w[0], uid=2), dict(w[0], uid=2, text='e1')),
]))
write('raw-mixed-reordered-base', bytes([0]) + page(4, 3) + journal([[4, 3], [1], [2, 1], [3]], [
    replace(0, 4, dict(w[3], uid=4), dict(w[3], uid=4, text='e1')),
]))
write('raw-index-only', bytes([0]) + page(3, 0) + journal(None, [
    {"edit": "Change", "steps": [{"step": "replaceRegion", "index": 1, "before": dict(w[1], uid=2),
                                  "after": dict(w[1], uid=2, text='e1')}]},
], fmt=1))
write('raw-other-file-state', bytes([0]) + page(2, 0) + journal([[1, 0], [2, 1]], [
    remove(0, 1, dict(w[0], uid=1)),
], base='d0'))
write('raw-unknown-region', bytes([0]) + page(2, 0) + journal([[1, 0], [2, 1]], [
    replace(0, 7, dict(w[0], uid=7), dict(w[0], uid=7, text='e1')),
]))
# The text the edit says it replaces is not the region's: an edit before it was lost.
write('raw-lost-edit', bytes([0]) + page(2, 1) + journal([[1, 'r0'], [2, 'r1']], [
    replace(0, 1, dict(w[0], uid=1, text='e1'), dict(w[0], uid=1, text='e2')),
]))
write('raw-damaged-line', bytes([0]) + page(2, 0) + journal([[1, 0], [2, 1]], [
    replace(0, 1, dict(w[0], uid=1), dict(w[0], uid=1, text='e1')),
]) + b'{not a record\n')
write('raw-cut-off', bytes([0]) + page(2, 0) + journal([[1, 0], [2, 1]], [
    replace(0, 1, dict(w[0], uid=1), dict(w[0], uid=1, text='e1')),
])[:-20])

# Made by edits: op bytes as the target reads them (op, region, then any
# arguments); 10 saves, 8 undoes, 9 redoes.
edits = [
    ('edits-change-save-undo-change', [1, 0, 10, 0, 8, 2, 1]),
    ('edits-delete-save-undo', [3, 1, 10, 0, 8, 1, 0, 9]),
    ('edits-reorder-and-types', [5, 0, 2, 1, 0, 7, 0, 4, 2, 0]),
    ('edits-add-change-line', [0, 0, 5, 5, 1, 3, 6, 1, 8, 9]),
    ('edits-failed-save', [1, 0, 10 | 0x80, 0, 3, 1]),
]
for name, ops in edits:
    for mode in (1, 2, 3):
        for keys in (0, 1, 2, 3):
            count = len([o for o in ops])
            data = bytes([mode]) + page(4, keys) + bytes([count]) + bytes(ops) + bytes([mode - 1, 1, 2, 3, 4, 5])
            write('%s-mode%d-keys%d' % (name, mode, keys), data)
