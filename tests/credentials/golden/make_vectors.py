#!/usr/bin/env python3
"""Builds golden vectors of the stored credential format (version 3) from its description alone,
without the launcher's code: the tests paste this script's output and must decipher it.

    [0x03][flags][E(body)]   body = lead byte, integrity block, payload
    flags 0x01: payload = 4-byte big-endian length + zlib stream (level 9)
    flags 0x02: block = CRC-16 ISO 3309 (X.25) of the payload, big-endian
    flags 0x04: block = SHA-1 of the payload (20 bytes)
    E[i] = B[i] ^ keyByte[i % 8] ^ E[i-1], E[-1] = 0, keyByte[0] = least significant byte of the key
    string form: standard Base64 with padding

Password key: the first 8 bytes of SHA-256(UTF-8 password), read big-endian.
Run: python3 make_vectors.py

With --settings FILE it writes instead a whole settings file (Qt's INI form) of saved logins as
the version-3 launcher left them: the game's array of user names and enciphered passwords, the
verifier "ENCRYPTKEY" and the primary-password flag.

    python3 make_vectors.py --settings FILE --game NAME (--key 0x... | --primary PASSWORD) \
        --login USER:PASSWORD [--login ...]
"""
import argparse
import base64
import hashlib
import os
import struct
import zlib

KEY = 0x0123456789ABCDEF
LEAD = 0x5C
PLAINTEXT = "Pässwörd \"quoted\" ✓ 123"
PASSWORD = "Correct Horse 7"


def crc16_iso3309(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def encipher(plain, key, lead, compress, protection):
    payload = plain
    flags = 0
    if compress:
        payload = struct.pack(">I", len(plain)) + zlib.compress(plain, 9)
        flags |= 0x01
    block = b""
    if protection == "checksum":
        flags |= 0x02
        block = struct.pack(">H", crc16_iso3309(payload))
    elif protection == "hash":
        flags |= 0x04
        block = hashlib.sha1(payload).digest()
    body = bytes([lead]) + block + payload
    key_bytes = [(key >> (8 * i)) & 0xFF for i in range(8)]
    out = bytearray()
    previous = 0
    for i, b in enumerate(body):
        c = b ^ key_bytes[i % 8] ^ previous
        out.append(c)
        previous = c
    return base64.b64encode(bytes([0x03, flags]) + bytes(out)).decode("ascii")


def password_key(password):
    return struct.unpack(">Q", hashlib.sha256(password.encode("utf-8")).digest()[:8])[0]


CREDENTIALS_GROUP = "47e55cef3e9bcfbc9e5a1a1913ac7f98"
USER_NAME_KEY = "d0525454ed00ce80acfb8168b32bed27"
PASSWORD_KEY = "ded81eab7c88d4f439997a6e0b19d928"
VERIFIER = "d2d773c8732aca927d6983a83a905bb1"
PRIMARY_FLAG = "d65e204ad1ec56b251caae17d0c441a9"


def write_settings(path, game, key, primary, logins):
    # Plain ASCII names and Base64 values need no INI quoting.
    lines = ["[%s]" % CREDENTIALS_GROUP]
    for i, (user, password) in enumerate(logins, start=1):
        lines.append("%s\\%d\\%s=%s" % (game, i, USER_NAME_KEY, user))
        lines.append("%s\\%d\\%s=%s" % (game, i, PASSWORD_KEY,
                                            encipher(password.encode("utf-8"), key, 0x21 + i, True, "hash")))
    lines.append("%s\\size=%d" % (game, len(logins)))
    lines += ["", "[%s]" % VERIFIER, "%s=%s" % (VERIFIER, encipher(b"ENCRYPTKEY", key, 0x42, True, "hash"))]
    lines += ["", "[%s]" % PRIMARY_FLAG, "%s=%s" % (PRIMARY_FLAG, "true" if primary else "false"), ""]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="ascii") as out:
        out.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--settings")
    parser.add_argument("--game", default="Corsairgale")
    parser.add_argument("--key")
    parser.add_argument("--primary")
    parser.add_argument("--login", action="append", default=[])
    args = parser.parse_args()
    if args.settings:
        key = password_key(args.primary) if args.primary else int(args.key, 0)
        logins = [tuple(item.split(":", 1)) for item in args.login]
        write_settings(args.settings, args.game, key, bool(args.primary), logins)
        return

    plain = PLAINTEXT.encode("utf-8")
    assert crc16_iso3309(b"123456789") == 0x906E
    print("key 0x%016X, lead byte 0x%02X, plaintext %r" % (KEY, LEAD, PLAINTEXT))
    print("always+hash:     %s" % encipher(plain, KEY, LEAD, True, "hash"))
    print("never+checksum:  %s" % encipher(plain, KEY, LEAD, False, "checksum"))
    print("never+none:      %s" % encipher(plain, KEY, LEAD, False, None))
    print("always+checksum: %s" % encipher(plain, KEY, LEAD, True, "checksum"))
    pkey = password_key(PASSWORD)
    print("password key of %r: 0x%016X" % (PASSWORD, pkey))
    print("verifier 'ENCRYPTKEY' under it, always+hash: %s"
          % encipher(b"ENCRYPTKEY", pkey, 0xA7, True, "hash"))
    print("login password 'hunter2' under it, always+hash: %s"
          % encipher(b"hunter2", pkey, 0x03, True, "hash"))


if __name__ == "__main__":
    main()
