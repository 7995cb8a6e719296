"""The scheme files (.wsc) of the game Vallorn, read and written exactly as
the Vallorn Scheme Editor does, through its C library (libvallorn-scheme).

    import vallorn_scheme
    scheme = vallorn_scheme.decode(open("match.wsc", "rb").read())
    scheme["options"]["TurnTime"] = "45"
    new = vallorn_scheme.encode(scheme, old)

decode() gives a dict:
    "options":          {id: the item's text, or True/False for a switch}
    "codesWithoutItem": {id: the byte}, for a code that names no item of its
                        list (the option then holds its start-up value, as in
                        a freshly started editor)
    "weapons":          {name: {"Ammo": n, "Power": n, "Delay": n, "Crate": n}},
                        45 slots in file order; the last is "Slot 44"
encode() takes that dict, changed or not. Failures raise SchemeError, whose
text is the editor's sentence. Any thread may call any function at once.
"""

import ctypes
import ctypes.util
import os
import sys

__all__ = ["SchemeError", "decode", "encode", "make_link", "read_link", "version"]


def _load():
    # VALLORN_SCHEME_LIBRARY names the file outright, for a library that is
    # not installed where the system looks.
    path = os.environ.get("VALLORN_SCHEME_LIBRARY")
    if not path:
        path = "vallorn-scheme.dll" if sys.platform == "win32" else "libvallorn-scheme.so.1"
    return ctypes.CDLL(path)


_lib = _load()


class _OptionInfo(ctypes.Structure):
    _fields_ = [
        ("id", ctypes.c_char_p),
        ("caption", ctypes.c_char_p),
        ("kind", ctypes.c_int),
        ("first", ctypes.c_int),
        ("last", ctypes.c_int),
        ("item_count", ctypes.c_int),
        ("items", ctypes.POINTER(ctypes.c_char_p)),
        ("startup", ctypes.c_char_p),
        ("position", ctypes.c_int),
    ]


class _FieldInfo(ctypes.Structure):
    _fields_ = [
        ("caption", ctypes.c_char_p),
        ("record", ctypes.c_int),
        ("first", ctypes.c_int),
        ("last", ctypes.c_int),
        ("startup", ctypes.c_int),
        ("extra_item", ctypes.c_char_p),
        ("extra_value", ctypes.c_int),
    ]


class _Failure(ctypes.Structure):
    _fields_ = [
        ("problem", ctypes.c_int),
        ("position", ctypes.c_int),
        ("option", ctypes.c_int),
        ("slot", ctypes.c_int),
        ("reason", ctypes.c_void_p),
    ]


_u8p = ctypes.POINTER(ctypes.c_uint8)
_record = ctypes.c_int16 * 4


def _declare(name, restype, *argtypes):
    function = getattr(_lib, "vallorn_scheme_" + name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_version = _declare("version", ctypes.c_char_p)
_option = _declare("option", ctypes.POINTER(_OptionInfo), ctypes.c_int)
_weapon_name = _declare("weapon_name", ctypes.c_char_p, ctypes.c_int)
_field = _declare("field", ctypes.POINTER(_FieldInfo), ctypes.c_int)
_failure_clear = _declare("failure_clear", None, ctypes.POINTER(_Failure))
_new = _declare("new", ctypes.c_void_p)
_free = _declare("free", None, ctypes.c_void_p)
_decode = _declare("decode", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(_Failure))
_get_text = _declare("get_text", ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int)
_get_switch = _declare("get_switch", ctypes.c_int, ctypes.c_void_p, ctypes.c_int)
_read_byte = _declare("read_byte", ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int))
_set_text = _declare("set_text", ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_char_p,
                     ctypes.POINTER(_Failure))
_set_switch = _declare("set_switch", ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                       ctypes.POINTER(_Failure))
_get_weapon = _declare("get_weapon", ctypes.c_int, ctypes.c_void_p, ctypes.c_int, _record)
_set_weapon = _declare("set_weapon", ctypes.c_int, ctypes.c_void_p, ctypes.c_int, _record,
                       ctypes.POINTER(_Failure))
_encode = _declare("encode", _u8p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                   ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(_Failure))
_bytes_free = _declare("bytes_free", None, _u8p)
_link_make = _declare("link_make", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                      ctypes.c_size_t, ctypes.POINTER(_Failure))
_link_read = _declare("link_read", _u8p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p),
                      ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(_Failure))
_text_free = _declare("text_free", None, ctypes.c_void_p)

_OPTION_COUNT = 27
_WEAPON_SLOTS = 45
_SWITCH = 2
_PROBLEMS = {1: "TooShort", 2: "BadValue", 3: "Unencodable", 4: "BadInput", 5: "TooLong",
             6: "BadName", 7: "Damaged", 8: "Version", 9: "NoMemory"}


def _text(raw):
    return raw.decode("utf-8") if raw is not None else None


# The catalogue, read once from the library: what names exist and how a
# record's fields are called. The library knows the format; this only names.
_options = [_option(i).contents for i in range(_OPTION_COUNT)]
_option_ids = [_text(o.id) for o in _options]
_option_index = {name: i for i, name in enumerate(_option_ids)}
_weapon_names = [_text(_weapon_name(slot)) for slot in range(_WEAPON_SLOTS)]
_fields = [_field(i).contents for i in range(4)]
_field_records = {_text(f.caption): f.record for f in _fields}
_field_names = sorted(_field_records, key=_field_records.get)  # record order
_extra_items = {_text(f.caption): (_text(f.extra_item), f.extra_value) for f in _fields if f.extra_item}


class SchemeError(Exception):
    """A failure of the library, with its sentence as the exception's text.

    problem: "TooShort", "BadValue", "Unencodable", "BadInput", "TooLong",
    "BadName", "Damaged", "Version" or "NoMemory"; position: the 1-based
    position of a missing or bad byte (decode), else 0; option: the option's
    id or None; slot: a weapon slot whose value a byte cannot hold, or None.
    """

    def __init__(self, problem, reason, position=0, option=None, slot=None):
        super().__init__(reason)
        self.problem = problem
        self.reason = reason
        self.position = position
        self.option = option
        self.slot = slot


def _raise(failure):
    reason = _text(ctypes.cast(failure.reason, ctypes.c_char_p).value) if failure.reason else ""
    error = SchemeError(_PROBLEMS.get(failure.problem, str(failure.problem)), reason, failure.position,
                        _option_ids[failure.option] if 0 <= failure.option < _OPTION_COUNT else None,
                        failure.slot if failure.slot >= 0 else None)
    _failure_clear(ctypes.byref(failure))
    raise error


def version():
    """The library's version, "MAJOR.MINOR.PATCH"."""
    return _text(_version())


def decode(data):
    """The scheme in a file's bytes, as the editor loads it; SchemeError when
    the editor would refuse the file."""
    data = bytes(data)
    failure = _Failure()
    handle = _decode(data, len(data), ctypes.byref(failure))
    if not handle:
        _raise(failure)
    try:
        options, without_item = {}, {}
        for i, info in enumerate(_options):
            if info.kind == _SWITCH:
                options[_option_ids[i]] = bool(_get_switch(handle, i))
                continue
            options[_option_ids[i]] = _text(_get_text(handle, i))
            has_item = ctypes.c_int()
            byte = _read_byte(handle, i, ctypes.byref(has_item))
            if byte >= 0 and not has_item.value:
                without_item[_option_ids[i]] = byte
        weapons = {}
        record = _record()
        for slot, name in enumerate(_weapon_names):
            _get_weapon(handle, slot, record)
            weapons[name] = {field: record[_field_records[field]] for field in _field_names}
        return {"options": options, "codesWithoutItem": without_item, "weapons": weapons}
    finally:
        _free(handle)


def _fill(handle, scheme):
    failure = _Failure()
    for name, value in dict(scheme.get("options", {})).items():
        option = _option_index.get(name)
        if option is None:
            raise SchemeError("BadInput", f'There is no option "{name}".')
        if _options[option].kind == _SWITCH:
            if not isinstance(value, bool):
                raise SchemeError("BadInput", f"The switch {name} takes True or False, not {value!r}.",
                                  option=name)
            status = _set_switch(handle, option, int(value), ctypes.byref(failure))
        else:
            if not isinstance(value, str):
                raise SchemeError("BadInput", f"The option {name} takes one of its items as text, not {value!r}.",
                                  option=name)
            status = _set_text(handle, option, value.encode("utf-8"), ctypes.byref(failure))
        if status:
            _raise(failure)
    record = _record()
    for name, fields in dict(scheme.get("weapons", {})).items():
        if name not in _weapon_names:
            raise SchemeError("BadInput", f'There is no weapon "{name}".')
        slot = _weapon_names.index(name)
        _get_weapon(handle, slot, record)
        for field, value in dict(fields).items():
            if field not in _field_records:
                raise SchemeError("BadInput", f'A weapon has no field "{field}"; it has {", ".join(_field_names)}.')
            extra = _extra_items.get(field)
            if extra and value == extra[0]:
                value = extra[1]
            if isinstance(value, bool) or not isinstance(value, int) or not -32768 <= value <= 32767:
                raise SchemeError("BadInput", f"{name}.{field} takes a whole number, not {value!r}.")
            record[_field_records[field]] = value
        if _set_weapon(handle, slot, record, ctypes.byref(failure)):
            _raise(failure)


def encode(scheme, old=b""):
    """The bytes of a scheme laid over an old file's bytes, as the editor
    saves it: every byte the layout does not write keeps its old value.
    Options and weapons the dict leaves out keep their start-up values.
    SchemeError for a value a scheme file cannot hold."""
    old = bytes(old)
    handle = _new()
    if not handle:
        raise MemoryError()
    try:
        _fill(handle, scheme)
        failure = _Failure()
        size = ctypes.c_size_t()
        data = _encode(handle, old, len(old), ctypes.byref(size), ctypes.byref(failure))
        if not data:
            _raise(failure)
        try:
            return ctypes.string_at(data, size.value)
        finally:
            _bytes_free(data)
    finally:
        _free(handle)


def make_link(base, name, data):
    """A link to the web page at base that carries a whole file, its name
    and its bytes; SchemeError when it would be too long or the name is not
    a plain file name."""
    data = bytes(data)
    failure = _Failure()
    link = _link_make(base.encode("utf-8"), name.encode("utf-8"), data, len(data), ctypes.byref(failure))
    if not link:
        _raise(failure)
    try:
        return _text(ctypes.cast(link, ctypes.c_char_p).value)
    finally:
        _text_free(link)


def read_link(text):
    """The (name, bytes) a link carries; text is the whole link or the part
    after its '#'. The bytes are not checked as a scheme: decode() does that."""
    failure = _Failure()
    name = ctypes.c_void_p()
    size = ctypes.c_size_t()
    data = _link_read(text.encode("utf-8"), ctypes.byref(name), ctypes.byref(size), ctypes.byref(failure))
    if not data:
        _raise(failure)
    try:
        return _text(ctypes.cast(name, ctypes.c_char_p).value), ctypes.string_at(data, size.value)
    finally:
        _bytes_free(data)
        _text_free(name)
