#!/usr/bin/env python3
"""Reference values for the chat crypto tests, from python3-cryptography.

Every argument and answer is hexadecimal; one answer per line. Several
commands go in one run separated by "--"; each answer ends with a "--" line.
  ige enc|dec KEY IV DATA        AES-256-IGE over AES-256-ECB
  igefile enc KEY IV PATH        the same over a file's bytes, zero-filled to whole blocks
  scheme AUTHKEY MSGKEY          the message-key scheme's key and vector (two lines)
  seal KEY BLOB [LENGTH_EXTRA]   a secret payload (LENGTH_EXTRA added to the stated length)
  open KEY PAYLOAD               the blob of a payload, or "refused"
  pow BASE EXP MOD               modular power
"""
import hashlib
import os
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def ecb(key, encrypt):
    cipher = Cipher(algorithms.AES(key), modes.ECB())
    return cipher.encryptor() if encrypt else cipher.decryptor()


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def ige(key, iv, data, encrypt):
    assert len(data) % 16 == 0
    box = ecb(key, encrypt)
    prev_cipher, prev_plain = iv[:16], iv[16:32]
    out = bytearray()
    for at in range(0, len(data), 16):
        block = data[at:at + 16]
        if encrypt:
            result = xor(box.update(xor(block, prev_cipher)), prev_plain)
            prev_cipher, prev_plain = result, block
        else:
            result = xor(box.update(xor(block, prev_plain)), prev_cipher)
            prev_cipher, prev_plain = block, result
        out += result
    return bytes(out)


def sha1(*parts):
    return hashlib.sha1(b"".join(parts)).digest()


def scheme(auth, msg_key, x=0):
    a = sha1(msg_key, auth[x:x + 32])
    b = sha1(auth[x + 32:x + 48], msg_key, auth[x + 48:x + 64])
    c = sha1(auth[x + 64:x + 96], msg_key)
    d = sha1(msg_key, auth[x + 96:x + 128])
    return a[:8] + b[8:20] + c[4:16], a[8:20] + b[:8] + c[16:20] + d[:8]


def seal(key, blob, extra=0):
    plain = (len(blob) + extra).to_bytes(4, "little") + blob
    if extra == 0:
        msg_key = sha1(plain)[4:20]
    plain += os.urandom(-len(plain) % 16)
    if extra != 0:
        msg_key = sha1(plain)[4:20]
    aes_key, aes_iv = scheme(key, msg_key)
    return sha1(key)[12:20] + msg_key + ige(aes_key, aes_iv, plain, True)


def open_payload(key, payload):
    if payload[:8] != sha1(key)[12:20]:
        return None
    msg_key = payload[8:24]
    aes_key, aes_iv = scheme(key, msg_key)
    plain = ige(aes_key, aes_iv, payload[24:], False)
    length = int.from_bytes(plain[:4], "little")
    if length > len(plain) - 4 or sha1(plain[:4 + length])[4:20] != msg_key:
        return None
    return plain[4:4 + length]


def main(args):
    h = bytes.fromhex
    command = args[0]
    if command == "ige":
        print(ige(h(args[2]), h(args[3]), h(args[4]), args[1] == "enc").hex())
    elif command == "igefile":
        with open(args[4], "rb") as source:
            data = source.read()
        data += bytes(-len(data) % 16)
        print(ige(h(args[2]), h(args[3]), data, args[1] == "enc").hex())
    elif command == "scheme":
        key, iv = scheme(h(args[1]), h(args[2]))
        print(key.hex())
        print(iv.hex())
    elif command == "seal":
        print(seal(h(args[1]), h(args[2]), int(args[3]) if len(args) > 3 else 0).hex())
    elif command == "open":
        blob = open_payload(h(args[1]), h(args[2]))
        print("refused" if blob is None else blob.hex())
    elif command == "pow":
        modulus = int(args[3], 16)
        value = pow(int(args[1], 16), int(args[2], 16), modulus)
        print(value.to_bytes((value.bit_length() + 7) // 8, "big").hex())


if __name__ == "__main__":
    command = []
    for arg in sys.argv[1:] + ["--"]:
        if arg != "--":
            command.append(arg)
            continue
        if command:
            main(command)
            print("--")
        command = []
