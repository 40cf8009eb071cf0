"""Independent reader and writer of the GRF recorder file, from its line layout.

  grf_oracle.py write FILE   < JSON   writes the recording described by JSON
  grf_oracle.py read FILE    > JSON   reads a version-40 file written by the program, checking
                                      CR LF line ends and the exact form of every real
"""
import json
import re
import sys

REAL = re.compile(r'^[ -]\d\.\d{14}E[+-]\d{4}$')


def fmt(v):
    m, e = ('%.14E' % abs(v)).split('E')
    e = int(e)
    sign = '-' if str(v).startswith('-') else ' '
    return '%s%sE%s%04d' % (sign, m, '-' if e < 0 else '+', abs(e))


def write(path, d):
    lines = []
    if d.get('index') is not None:
        lines.append(str(d['index']))
    lines += [d['xcaption'], d['unit']]
    lines += [fmt(v) for v in d['view'] + d['limits']]
    if d['version'] >= 40:
        lines.append(d['headline'] + '#FileVersion' + str(d['version']))
        lines += [str(d['timemode']), fmt(d['start'])]
    else:
        lines.append(d['headline'])
    lines.append(str(len(d['comments'])))
    lines += d['comments']
    lines.append(str(len(d['channels'])))
    for c in d['channels']:
        lines += [c['unit'], c['name'], str(c['color']), str(len(c['points']))]
        for t, v in c['points']:
            lines += [fmt(t), fmt(v)]
    lines.append(str(len(d['labels'])))
    for label in d['labels']:
        lines.append(label['text'])
        lines += [fmt(x) for x in label['anchors']]
    with open(path, 'wb') as f:
        f.write(('\r\n'.join(lines) + '\r\n').encode('cp1252'))


def read(path):
    raw = open(path, 'rb').read().decode('cp1252')
    assert raw.endswith('\r\n'), 'last line not ended by CR LF'
    lines = raw[:-2].split('\r\n')
    assert all('\n' not in x and '\r' not in x for x in lines)
    pos = 0

    def text():
        nonlocal pos
        pos += 1
        return lines[pos - 1]

    def real():
        s = text()
        assert REAL.match(s), 'bad real %r' % s
        return float(s)

    def integer():
        s = text()
        assert re.match(r'^-?[1-9]\d*$|^0$', s), 'bad integer %r' % s
        return int(s)

    d = {'index': integer(), 'xcaption': text(), 'unit': text()}
    d['view'] = [real() for _ in range(4)]
    d['limits'] = [real() for _ in range(4)]
    head = text()
    d['headline'], version = head.split('#FileVersion')
    d['version'] = int(version)
    d['timemode'] = integer()
    d['start'] = real()
    d['comments'] = [text() for _ in range(integer())]
    d['channels'] = []
    for _ in range(integer()):
        c = {'unit': text(), 'name': text(), 'color': integer()}
        c['points'] = [[real(), real()] for _ in range(integer())]
        d['channels'].append(c)
    d['labels'] = []
    for _ in range(integer()):
        d['labels'].append({'text': text(), 'anchors': [real() for _ in range(4)]})
    assert pos == len(lines), 'trailing lines'
    return d


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2], json.load(sys.stdin))
    else:
        json.dump(read(sys.argv[2]), sys.stdout)
