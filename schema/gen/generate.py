#!/usr/bin/env python3
"""Emits the schema classes, the registry table, the request classes and the
round-trip cases from constructors.tsv and requests.tsv.

usage: generate.py <constructors.tsv> <requests.tsv> <output dir>
"""
import os
import sys

CHUNKS = 4
OBJ_PREFIX = 'obj:'
BARE_PREFIX = 'bare:'


def read_table(path, columns):
    rows = []
    with open(path, encoding='utf-8') as handle:
        for number, line in enumerate(handle, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = line.split('\t')
            if len(cells) != columns:
                sys.exit(f'{path}:{number}: expected {columns} columns, got {len(cells)}')
            rows.append(cells)
    return rows


def parse_fields(text, where):
    if text == '-':
        return []
    fields = []
    for item in text.split(' '):
        name, _, kind = item.partition(':')
        if not name or not kind:
            sys.exit(f'{where}: bad field "{item}"')
        fields.append((name, kind))
    return fields


def cpp_type(kind):
    simple = {
        'int32': 'int32_t', 'int64': 'int64_t', 'double': 'double', 'bool': 'bool',
        'string': 'std::string', 'bytes': 'Bytes', 'raw16': 'Bytes', 'raw32': 'Bytes',
        'vint': 'std::vector<int32_t>', 'barevint': 'std::vector<int32_t>',
        'vlong': 'std::vector<int64_t>', 'vobj': 'TLObjectList', 'i64as32': 'int64_t',
        'vstring': 'std::vector<std::string>', 'api': 'std::shared_ptr<TLApiObject>',
    }
    if kind in simple:
        return simple[kind]
    if kind.startswith(OBJ_PREFIX):
        return f'std::shared_ptr<{kind[len(OBJ_PREFIX):]}>'
    if kind.startswith(BARE_PREFIX):
        return f'std::vector<std::shared_ptr<{kind[len(BARE_PREFIX):]}>>'
    sys.exit(f'unknown kind {kind}')


def is_scalar(kind):
    return kind in ('int32', 'int64', 'double', 'bool', 'i64as32')


def write_code(name, kind, stream='stream'):
    n = name
    if kind == 'int32':
        return [f'{stream}.writeInt({n});']
    if kind == 'int64':
        return [f'{stream}.writeLong({n});']
    if kind == 'double':
        return [f'{stream}.writeDouble({n});']
    if kind == 'bool':
        return [f'{stream}.writeBool({n});']
    if kind == 'string':
        return [f'{stream}.writeString({n});']
    if kind == 'bytes':
        return [f'{stream}.writeByteArray({n});']
    if kind in ('raw16', 'raw32'):
        return [f'{stream}.writeRaw({n}, {kind[3:]});']
    if kind.startswith(OBJ_PREFIX):
        return [f'store.TLSerialize({n}.get(), {stream});']
    if kind in ('vint', 'vlong', 'vobj', 'vstring'):
        element = {'vint': f'{stream}.writeInt(item);', 'vlong': f'{stream}.writeLong(item);',
                   'vobj': f'store.TLSerialize(item.get(), {stream});',
                   'vstring': f'{stream}.writeString(item);'}[kind]
        return [f'{stream}.writeInt(SerializedData::kVectorId);',
                f'{stream}.writeInt(static_cast<int32_t>({n}.size()));',
                f'for (const auto& item : {n}) {element}']
    if kind.startswith(BARE_PREFIX):
        return [f'{stream}.writeInt(static_cast<int32_t>({n}.size()));',
                f'for (const auto& item : {n}) {{',
                f'    if (!item) {{ LUM_LOG_ERROR("Absent element in {n}"); {stream}.markWriteFailed(); return; }}',
                f'    item->serialize({stream});',
                '}']
    sys.exit(f'no writer for {kind}')


def read_code(name, kind, min_sizes, stream='stream'):
    n = name
    if kind == 'int32':
        return [f'{n} = {stream}.readInt();']
    if kind == 'int64':
        return [f'{n} = {stream}.readLong();']
    if kind == 'double':
        return [f'{n} = {stream}.readDouble();']
    if kind == 'bool':
        return [f'{n} = {stream}.readBool();']
    if kind == 'string':
        return [f'{n} = {stream}.readString().value_or(std::string());']
    if kind == 'bytes':
        return [f'{n} = {stream}.readByteArray().value_or(Bytes());']
    if kind in ('raw16', 'raw32'):
        return [f'{n} = {stream}.readData({kind[3:]}).value_or(Bytes());']
    if kind.startswith(OBJ_PREFIX):
        return [f'{n} = store.readObject<{kind[len(OBJ_PREFIX):]}>({stream}, "{n}");']
    if kind in ('vint', 'vlong'):
        size, reader = (4, 'readInt') if kind == 'vint' else (8, 'readLong')
        return [f'{stream}.readInt();',
                '{',
                f'    const int32_t count = {stream}.readCount({size});',
                f'    for (int32_t i = 0; i < count; ++i) {n}.push_back({stream}.{reader}());',
                '}']
    if kind == 'vobj':
        return [f'{stream}.readInt();',
                '{',
                f'    const int32_t count = {stream}.readCount(4);',
                '    for (int32_t i = 0; i < count; ++i) {',
                f'        auto item = store.TLDeserialize({stream});',
                f'        if (!item) {{ {stream}.markReadFailed(); break; }}',
                f'        {n}.push_back(std::move(item));',
                '    }',
                '}']
    if kind.startswith(BARE_PREFIX):
        element = kind[len(BARE_PREFIX):]
        return ['{',
                f'    const int32_t count = {stream}.readCount({min_sizes[element]});',
                '    for (int32_t i = 0; i < count && !stream.readFailed(); ++i) {',
                f'        auto item = std::make_shared<{element}>();',
                f'        item->unserialize({stream});',
                f'        {n}.push_back(std::move(item));',
                '    }',
                '}']
    sys.exit(f'no reader for {kind}')


def kind_min_size(kind, min_sizes):
    if kind in ('int32', 'bool', 'string', 'bytes', 'i64as32') or kind.startswith(OBJ_PREFIX):
        return 4
    if kind in ('int64', 'double'):
        return 8
    if kind in ('raw16', 'raw32'):
        return int(kind[3:])
    if kind in ('vint', 'vlong', 'vobj', 'vstring'):
        return 8
    if kind.startswith(BARE_PREFIX) or kind == 'barevint':
        return 4
    return 0


def capitalised(name):
    return name[0].upper() + name[1:]


class Schema:
    def __init__(self, constructors_path, requests_path):
        self.rows = []
        for cls, ident, base, impl, flags, fields in read_table(constructors_path, 6):
            if impl not in ('gen', 'inherit', 'hand'):
                sys.exit(f'{cls}: impl must be gen, inherit or hand')
            self.rows.append({
                'cls': cls, 'id': int(ident, 16), 'base': base, 'impl': impl,
                'flags': [] if flags == '-' else flags.split(','),
                'fields': parse_fields(fields, cls),
            })
        self.by_class = {row['cls']: row for row in self.rows}
        self.check_unique()
        self.requests = []
        for cls, ident, params in read_table(requests_path, 3):
            self.requests.append({'cls': cls, 'id': int(ident, 16), 'fields': parse_fields(params, cls)})
        self.build_types()

    def check_unique(self):
        seen_ids = {}
        for row in self.rows:
            if row['id'] in seen_ids:
                sys.exit(f"id {row['id']:#010x} of {row['cls']} repeats {seen_ids[row['id']]}")
            seen_ids[row['id']] = row['cls']
        if len(self.by_class) != len(self.rows):
            sys.exit('a class is listed twice')

    def build_types(self):
        # Abstract types: every SV base and every SV type named by a field.
        self.types = {}
        def ensure(name):
            if name.startswith('SV') and name not in self.types:
                self.types[name] = []
        for row in self.rows:
            ensure(row['base'])
        for row in self.rows + self.requests:
            for _, kind in row['fields']:
                if kind.startswith(OBJ_PREFIX):
                    ensure(kind[len(OBJ_PREFIX):])
        # Properties: the union of the fields of the constructors that derive
        # from the type directly, in order of first appearance.
        for row in self.rows:
            if row['base'] in self.types and row['impl'] != 'hand':
                props = self.types[row['base']]
                for name, kind in row['fields']:
                    existing = [k for n, k in props if n == name]
                    if existing and existing[0] != kind:
                        sys.exit(f"{row['base']}.{name}: {existing[0]} in one constructor, {kind} in {row['cls']}")
                    if not existing:
                        props.append((name, kind))
        self.min_sizes = {}
        for row in self.rows:
            self.min_sizes[row['cls']] = sum(kind_min_size(k, self.min_sizes) for _, k in row['fields']) or 1

    def generated_rows(self):
        return [r for r in self.rows if r['impl'] != 'hand']

    def ordered_generated(self):
        done = set()
        ordered = []
        pending = self.generated_rows()
        while pending:
            rest = []
            for row in pending:
                base = row['base']
                if base.startswith('SV') or base == 'TLObject' or base in done:
                    ordered.append(row)
                    done.add(row['cls'])
                else:
                    rest.append(row)
            if len(rest) == len(pending):
                sys.exit('generated classes extend classes that are not generated: ' + ', '.join(r['cls'] for r in rest))
            pending = rest
        return ordered


def emit_header(schema, out):
    w = out.append
    w('#pragma once')
    w('// Generated from schema/constructors.tsv by schema/gen/generate.py. Do not edit.')
    w('#include <cstdint>')
    w('#include <memory>')
    w('#include <string>')
    w('#include <vector>')
    w('#include "schema/TLObject.h"')
    w('')
    w('namespace lumoro {')
    w('')
    for name in schema.types:
        w(f'class {name};')
    for row in schema.rows:
        w(f'class {row["cls"]};')
    w('')
    for name, props in schema.types.items():
        w(f'class {name} : public TLObject {{')
        w('public:')
        for pname, kind in props:
            init = ' = 0' if kind in ('int32', 'int64', 'double', 'i64as32') else (' = false' if kind == 'bool' else '')
            w(f'    {cpp_type(kind)} {pname}{init};')
        w(f'    const char* className() const override {{ return "{name}"; }}')
        w('};')
        w('')
    for row in schema.ordered_generated():
        cls = row['cls']
        w(f'class {cls} : public {row["base"]} {{')
        w('public:')
        w(f'    static constexpr int32_t kConstructor = static_cast<int32_t>({row["id"]:#010x}u);')
        fields = row['fields']
        if row['base'] == 'TLObject':
            for pname, kind in fields:
                init = ' = 0' if kind in ('int32', 'int64', 'double') else (' = false' if kind == 'bool' else '')
                w(f'    {cpp_type(kind)} {pname}{init};')
        args = ', '.join(f'{cpp_type(k)} {n}' for n, k in fields)
        w(f'    static std::shared_ptr<{cls}> create({args});')
        w('    const char* className() const override;')
        if row['impl'] == 'gen':
            w('    void serialize(SerializedData& stream) const override;')
            w('    void unserialize(SerializedData& stream) override;')
            w('    bool fieldsEqual(const TLObject& other) const override;')
            w('    void dumpFields(TLDumper& dumper) const override;')
        w('};')
        w('')
    w('}  // namespace lumoro')


def emit_create(row, w):
    cls = row['cls']
    fields = row['fields']
    args = ', '.join(f'{cpp_type(k)} {n}' for n, k in fields)
    w(f'std::shared_ptr<{cls}> {cls}::create({args}) {{')
    w(f'    auto object = std::make_shared<{cls}>();')
    for n, k in fields:
        value = n if is_scalar(k) else f'std::move({n})'
        w(f'    object->{n} = {value};')
    w('    return object;')
    w('}')


def emit_equal_dump(row, w):
    cls = row['cls']
    fields = row['fields']
    w(f'bool {cls}::fieldsEqual(const TLObject& other) const {{')
    if fields:
        w(f'    const auto& that = static_cast<const {cls}&>(other);')
        conditions = ' &&\n           '.join(f'detail::fieldEqual({n}, that.{n})' for n, _ in fields)
        w(f'    return {conditions};')
    else:
        w('    return true;')
    w('}')
    w(f'void {cls}::dumpFields(TLDumper& dumper) const {{')
    for n, k in fields:
        w(f'    dumper.field("{n}", {n});')
    if not fields:
        w('    (void)dumper;')
    w('}')


def emit_class_source(schema, row, w):
    cls = row['cls']
    emit_create(row, w)
    w(f'const char* {cls}::className() const {{ return "{cls}"; }}')
    if row['impl'] != 'gen':
        return
    fields = row['fields']
    needs_store = any(k.startswith(OBJ_PREFIX) or k == 'vobj' for _, k in fields)
    w(f'void {cls}::serialize(SerializedData& stream) const {{')
    if needs_store:
        w('    const auto& store = TLClassStore::sharedManager();')
    for n, k in fields:
        for line in write_code(n, k):
            w('    ' + line)
    if not fields:
        w('    (void)stream;')
    w('}')
    w(f'void {cls}::unserialize(SerializedData& stream) {{')
    if needs_store:
        w('    const auto& store = TLClassStore::sharedManager();')
    for n, k in fields:
        for line in read_code(n, k, schema.min_sizes):
            w('    ' + line)
    if not fields:
        w('    (void)stream;')
    w('}')
    emit_equal_dump(row, w)


def source_prologue(w, extra=()):
    w('// Generated from schema/constructors.tsv by schema/gen/generate.py. Do not edit.')
    w('#include "schema/Schema.h"')
    w('#include "schema/TLClassStore.h"')
    w('#include "platform/core/Log.h"')
    for line in extra:
        w(line)
    w('')
    w('namespace lumoro {')
    w('')


def emit_sources(schema):
    rows = schema.ordered_generated()
    chunks = [[] for _ in range(CHUNKS)]
    for index, row in enumerate(rows):
        chunks[index * CHUNKS // len(rows)].append(row)
    files = {}
    for number, chunk in enumerate(chunks):
        out = []
        source_prologue(out.append)
        for row in chunk:
            emit_class_source(schema, row, out.append)
            out.append('')
        out.append('}  // namespace lumoro')
        files[f'src/GeneratedModel{number}.cpp'] = out
    # Equality and dumps of the hand-written classes come from their table rows.
    out = []
    source_prologue(out.append)
    for row in schema.rows:
        if row['impl'] == 'hand':
            emit_equal_dump(row, out.append)
            out.append('')
    out.append('}  // namespace lumoro')
    files['src/GeneratedLocal.cpp'] = out
    # The registry table.
    out = []
    source_prologue(out.append, ['#include <typeinfo>'])
    out.append('namespace {')
    out.append('template <typename T>')
    out.append('std::shared_ptr<TLObject> make() { return std::make_shared<T>(); }')
    out.append('const RegistryRow kRows[] = {')
    for row in schema.rows:
        out.append(f'    {{static_cast<int32_t>({row["id"]:#010x}u), "{row["cls"]}", &typeid({row["cls"]}), &make<{row["cls"]}>}},')
    out.append('};')
    out.append('}  // namespace')
    out.append('')
    out.append('std::span<const RegistryRow> registryTable() { return kRows; }')
    out.append('')
    out.append('}  // namespace lumoro')
    files['src/GeneratedRegistry.cpp'] = out
    return files


def emit_requests(schema):
    header = []
    w = header.append
    w('#pragma once')
    w('// Generated from schema/requests.tsv by schema/gen/generate.py. Do not edit.')
    w('#include "schema/Generated.h"')
    w('')
    w('namespace lumoro {')
    w('')
    for req in schema.requests:
        cls = req['cls']
        w(f'class {cls} : public TLApiObject {{')
        w('public:')
        w(f'    static constexpr int32_t kConstructor = static_cast<int32_t>({req["id"]:#010x}u);')
        for n, k in req['fields']:
            init = ' = 0' if k in ('int32', 'int64') else (' = false' if k == 'bool' else '')
            w(f'    {cpp_type(k)} {n}{init};')
        args = ', '.join(f'{cpp_type(k)} {n}' for n, k in req['fields'])
        w(f'    static std::shared_ptr<{cls}> create({args});')
        w('    Bytes getData(bool isFirstRequest) const override;')
        w(f'    const char* className() const override {{ return "{cls}"; }}')
        w('};')
        w('')
    w('}  // namespace lumoro')
    source = []
    w = source.append
    source_prologue(w)
    for req in schema.requests:
        cls = req['cls']
        emit_create(req, w)
        w(f'Bytes {cls}::getData(bool isFirstRequest) const {{')
        w('    const auto& store = TLClassStore::sharedManager();')
        w('    auto stream = store.streamWithConstuctor(kConstructor, isFirstRequest);')
        for n, k in req['fields']:
            for line in write_code(n, k):
                w('    ' + line)
        w('    return stream.getOutput();')
        w('}')
        w('')
    w('}  // namespace lumoro')
    return {'include/schema/Requests.h': header, 'src/GeneratedRequests.cpp': source}


def sample_constructor(schema, type_name):
    """A registered constructor of the type for filling object fields: the one
    with the most fields among those that hold no objects, so every case
    terminates and still carries data."""
    if type_name == 'TLObject':
        return 'TL_fileLocation'
    candidates = [r for r in schema.rows if r['base'] == type_name and 'noroundtrip' not in r['flags']]
    leaves = [r for r in candidates if not any(k.startswith(OBJ_PREFIX) or k == 'vobj' or k.startswith(BARE_PREFIX)
                                               for _, k in r['fields'])]
    pool = leaves or candidates
    if not pool:
        sys.exit(f'no constructor to fill a {type_name}')
    return max(pool, key=lambda r: len(r['fields']))['cls']


def fill_code(schema, n, k):
    if k in ('int32',):
        return f'object->{n} = fill.int32();'
    if k == 'i64as32':
        return f'object->{n} = fill.int32();'
    if k == 'int64':
        return f'object->{n} = fill.int64();'
    if k == 'double':
        return f'object->{n} = fill.real();'
    if k == 'bool':
        return f'object->{n} = true;'
    if k == 'string':
        return f'object->{n} = fill.text();'
    if k == 'bytes':
        return f'object->{n} = fill.bytes();'
    if k in ('raw16', 'raw32'):
        return f'object->{n} = fill.raw({k[3:]});'
    if k.startswith(OBJ_PREFIX):
        t = k[len(OBJ_PREFIX):]
        return f'object->{n} = std::static_pointer_cast<{t}>(make_{sample_constructor(schema, t)}(fill));'
    if k in ('vint', 'barevint'):
        return f'object->{n} = {{fill.int32(), fill.int32(), -7}};'
    if k == 'vlong':
        return f'object->{n} = {{fill.int64(), fill.int64()}};'
    if k == 'vobj':
        return f'object->{n} = {{make_TL_peerUser(fill), make_TL_fileLocation(fill)}};'
    if k.startswith(BARE_PREFIX):
        e = k[len(BARE_PREFIX):]
        return f'object->{n} = {{std::static_pointer_cast<{e}>(make_{e}(fill)), std::static_pointer_cast<{e}>(make_{e}(fill))}};'
    sys.exit(f'cannot fill {k}')


def emit_cases(schema):
    header = ['#pragma once',
              '// Generated round-trip cases: one maker per registered constructor that',
              '// fills every wire field with a value other than its default.',
              '#include <functional>',
              '#include <span>',
              '#include "schema/Schema.h"',
              '',
              'namespace lumoro::cases {',
              '',
              'class Filler {',
              'public:',
              '    int32_t int32() { ++counter_; return (0x01020304 + 7919 * counter_) * (counter_ % 2 ? 1 : -1); }',
              '    int64_t int64() { return (int64_t{0x1234} << 36) + 104729 * ++counter_; }',
              '    double real() { return 0.25 + ++counter_ * 1.5; }',
              '    std::string text() { return "text \\xc3\\xa9 " + std::to_string(++counter_); }',
              '    Bytes bytes() { ++counter_; Bytes out(counter_ % 2 ? 3 : 300); for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 31 + counter_); return out; }',
              '    Bytes raw(size_t size) { ++counter_; Bytes out(size); for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i + 1 + counter_); return out; }',
              'private:',
              '    int counter_ = 0;',
              '};',
              '',
              'struct Case {',
              '    const char* name;',
              '    int32_t id;',
              '    std::shared_ptr<TLObject> (*make)(Filler&);',
              '};',
              '',
              '// Every registered constructor that can be written and read back symmetrically.',
              'std::span<const Case> roundTripCases();',
              '',
              '}  // namespace lumoro::cases']
    source = ['// Generated from schema/constructors.tsv by schema/gen/generate.py. Do not edit.',
              '#include "schema/RoundTripCases.h"',
              '',
              'namespace lumoro::cases {',
              '']
    rows = [r for r in schema.rows if 'noroundtrip' not in r['flags']]
    for row in schema.rows:
        source.append(f'std::shared_ptr<TLObject> make_{row["cls"]}(Filler& fill);')
    source.append('')
    for row in rows:
        source.append(f'std::shared_ptr<TLObject> make_{row["cls"]}(Filler& fill) {{')
        source.append(f'    auto object = std::make_shared<{row["cls"]}>();')
        for n, k in row['fields']:
            source.append('    ' + fill_code(schema, n, k))
        if not row['fields']:
            source.append('    (void)fill;')
        source.append('    return object;')
        source.append('}')
    source.append('')
    source.append('namespace {')
    source.append('const Case kCases[] = {')
    for row in rows:
        source.append(f'    {{"{row["cls"]}", static_cast<int32_t>({row["id"]:#010x}u), &make_{row["cls"]}}},')
    source.append('};')
    source.append('}  // namespace')
    source.append('')
    source.append('std::span<const Case> roundTripCases() { return kCases; }')
    source.append('')
    source.append('}  // namespace lumoro::cases')
    return {'cases/include/schema/RoundTripCases.h': header, 'cases/RoundTripCases.cpp': source}


def write_if_changed(path, lines):
    text = '\n'.join(lines) + '\n'
    if os.path.exists(path):
        with open(path, encoding='utf-8') as handle:
            if handle.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as handle:
        handle.write(text)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    schema = Schema(sys.argv[1], sys.argv[2])
    outdir = sys.argv[3]
    files = {}
    header = []
    emit_header(schema, header)
    files['include/schema/Generated.h'] = header
    files.update(emit_sources(schema))
    files.update(emit_requests(schema))
    files.update(emit_cases(schema))
    for relative, lines in files.items():
        write_if_changed(os.path.join(outdir, relative), lines)


if __name__ == '__main__':
    main()
