"""The C interface's options from the module's keyword arguments: the rule
set and pixel format by name, and any of the limits (each a whole number
above 0; those not given keep the library's defaults)."""
import ctypes

from ._library import Limits, Options, lib

RULES = {"standard": 0, "classic": 1, "gif89a": 2}
FORMATS = {"rgba": 0, "bgra-premultiplied": 1}
LIMIT_NAMES = tuple(name for name, _ in Limits._fields_)


def _named(table, what, value):
    if value not in table:
        raise ValueError(f"{what} must be one of {', '.join(table)}, not {value!r}")
    return table[value]


# Options without limits given, by rule set and format, made once: the
# library only reads them, and making them anew costs a tiny GIF's open
# several percent.
_unlimited = {}


def options_of(rules="standard", format="rgba", **limits):
    """The options for these arguments, not to be changed; ValueError or
    TypeError for ones that cannot be."""
    if not limits and type(rules) is str and type(format) is str:
        options = _unlimited.get((rules, format))
        if options is None:
            options = _unlimited[rules, format] = _made(rules, format, {})
        return options
    return _made(rules, format, limits)


def _made(rules, format, limits):
    options = Options()
    lib.pellandor_options_init(ctypes.byref(options))
    options.rules = _named(RULES, "rules", rules)
    options.format = _named(FORMATS, "format", format)
    for name, value in limits.items():
        if name not in LIMIT_NAMES:
            raise TypeError(f"unknown limit {name!r}; the limits are {', '.join(LIMIT_NAMES)}")
        if isinstance(value, bool) or not isinstance(value, int):
            raise TypeError(f"limit {name} must be an int, not {type(value).__name__}")
        if not 0 < value < 2**64:
            raise ValueError(f"limit {name} must be above 0 and below 2**64, not {value}")
        setattr(options.limits, name, value)
    return options
