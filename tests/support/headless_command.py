"""What the tests of the program's headless commands share: the locale they run under, a record's name field as
the testing software writes it, and the environment of a command run with no display."""

import os

# Run under each of the users' locales (ctest passes one): means follow the locale's decimal separator.
LOCALE = os.environ.get("VEDATOR_TEST_LOCALE", "C.UTF-8")


def mean(text):
    """A mean as the program writes it in LOCALE, given as it reads in C."""
    return text if LOCALE.startswith("C.") else text.replace(".", ",")


def cp_field(text, capacity):
    """A length byte and the text in Windows-1251, padded with zero bytes to `capacity` characters."""
    data = text.encode("cp1251")
    return bytes([len(data)]) + data.ljust(capacity, b"\0")


def environment():
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["LC_ALL"] = LOCALE
    return env
