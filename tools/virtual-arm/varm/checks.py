"""Checks of the numbers a statement or a file passes to the arm."""

import math


def real(value, what):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    if not math.isfinite(value):
        raise ValueError(f"{what} must be finite")
    return value


def triple(value, what):
    try:
        items = tuple(value)
    except TypeError:
        raise TypeError(f"{what} must be (x, y, z), not {type(value).__name__}") from None
    if len(items) != 3:
        raise ValueError(f"{what} must have three numbers, not {len(items)}")
    return tuple(real(item, what) for item in items)
