"""The C interface's result codes as Python values, and pellandor.Error, the
one exception the module raises for a stream or file it cannot give frames
of (a bad argument of Python's own kind, a wrong type or an unknown keyword,
is TypeError or ValueError, as Python has it)."""
import enum

from ._library import lib


class Result(enum.IntEnum):
    """How a call of the C interface ended (pellandor_result)."""
    OK = 0
    END = 1
    NEED_MORE_DATA = 2
    NOT_A_GIF = 3
    TRUNCATED = 4
    DAMAGED = 5
    NO_IMAGE = 6
    LIMIT_PASSED = 7
    OUT_OF_MEMORY = 8
    BAD_ARGUMENT = 9
    CANNOT_OPEN = 10
    CANNOT_READ = 11


def result_name(code):
    return lib.pellandor_result_name(code).decode()


def limit_name(code):
    """The limit's constant name ("pixelsPerFrame", ...), None for none."""
    return lib.pellandor_limit_name(code).decode() if code else None


class Error(Exception):
    """A stream or file that gave no frame, or stopped giving them.

    code   the C interface's result (a Result; an int for a code this
           module does not know yet)
    name   the result's constant name ("notAGif", "limitPassed", ...)
    text   the library's reason ("" when it gives none)
    limit  which limit was passed ("frames", ...), None for any other result
    """

    def __init__(self, code, text="", limit=None):
        try:
            self.code = Result(code)
        except ValueError:
            self.code = code
        self.name = result_name(code)
        self.text = text
        self.limit = limit
        super().__init__(f"{self.name}: {text}" if text else self.name)


def _text(raw):
    return raw.decode("utf-8", "replace") if raw else ""


def reader_error(code, reader):
    """The Error for a reader call that gave `code`: the reader's own
    failure when it has stopped, else `code` (a seek past the end)."""
    if not reader:  # no reader was made: out of memory
        return Error(code)
    status = lib.pellandor_reader_status(reader)
    if status != Result.OK:
        code = status
    limit = limit_name(lib.pellandor_reader_limit(reader)) if code == Result.LIMIT_PASSED else None
    return Error(code, _text(lib.pellandor_reader_problem(reader)) if status != Result.OK else "", limit)


def decoder_error(code, decoder):
    """The Error for a decoder that ended with `code`."""
    limit = limit_name(lib.pellandor_decoder_limit(decoder)) if code == Result.LIMIT_PASSED else None
    return Error(code, _text(lib.pellandor_decoder_problem(decoder)), limit)
