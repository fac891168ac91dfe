#!/usr/bin/env python3
"""Cuts seeds out of captured traffic (fuzz/tools/make-seeds runs it).

extract-seeds.py <corpus> <sip trace> <service strace> <control strace>

- SIP trace (LUMORO_SIP_TRACE=1): every SDP body becomes an "sdp" seed; every
  INFO body a "sip_info" seed (its content type on the first line).
- strace of the service tests: every HTTP reply the loopback service sent
  becomes a "rest_reply" seed, led by the byte that makes the target read
  the reply's own content type from the first line.
- strace of the control tests: every request target sent to the control
  interface becomes a "control_request" seed.
"""
import hashlib
import os
import re
import sys

REST_OWN_CONTENT_TYPE = bytes([12])  # selector: Content-Type from the first line, declared charset
MOST_PER_TARGET = 60


def write(corpus, target, data, seen):
    digest = hashlib.sha1(data).hexdigest()
    if digest in seen.setdefault(target, set()) or len(seen[target]) >= MOST_PER_TARGET:
        return
    seen[target].add(digest)
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "captured-" + digest[:16]), "wb") as out:
        out.write(data)


def header(head, name):
    match = re.search(rb"^" + name + rb":\s*(.*?)\r?$", head, re.I | re.M)
    return match.group(1).strip() if match else None


def sip_messages(trace):
    for chunk in re.split(rb"\n---- (?:send|recv) [^\n]*\n", trace)[1:]:
        head, _, rest = chunk.partition(b"\r\n\r\n")
        length = int(header(head, rb"Content-Length") or b"0")
        yield head, rest[:length]


def streams(strace):
    """Bytes written per process and descriptor, in order."""
    out = {}
    call = re.compile(rb"^(\d+)\s+(?:write|send|sendto|writev)\((\d+),(.*)\)\s+=\s+(\d+)", re.M)
    quoted = re.compile(rb'"((?:\\x[0-9a-f]{2})*)"')
    for pid, fd, args, _ in call.findall(strace):
        data = b"".join(bytes.fromhex(q.replace(b"\\x", b"").decode()) for q in quoted.findall(args))
        out.setdefault((pid, fd), bytearray()).extend(data)
    return out.values()


def http_replies(data):
    for match in re.finditer(rb"HTTP/1\.[01] \d{3}[^\r\n]*\r\n", data):
        head_end = data.find(b"\r\n\r\n", match.start())
        if head_end < 0:
            continue
        head = data[match.start():head_end]
        length = int(header(head, rb"Content-Length") or b"0")
        yield header(head, rb"Content-Type") or b"", data[head_end + 4:head_end + 4 + length]


def main():
    corpus, sip_trace, service_trace, control_trace = sys.argv[1:5]
    seen = {}
    for head, body in sip_messages(open(sip_trace, "rb").read()):
        content_type = header(head, rb"Content-Type") or b""
        if not body:
            continue
        if content_type.lower().startswith(b"application/sdp"):
            write(corpus, "sdp", body, seen)
        if re.search(rb"^CSeq:\s*\d+ INFO", head, re.M | re.I) and not head.startswith(b"SIP/2.0"):
            write(corpus, "sip_info", content_type + b"\n" + body, seen)

    for data in streams(open(service_trace, "rb").read()):
        for content_type, body in http_replies(bytes(data)):
            if body:
                write(corpus, "rest_reply", REST_OWN_CONTENT_TYPE + content_type + b"\n" + body, seen)

    for data in streams(open(control_trace, "rb").read()):
        for target in re.findall(rb"(?:GET|HEAD) (\S+) HTTP/1\.[01]\r\n", bytes(data)):
            write(corpus, "control_request", target, seen)

    for target, digests in sorted(seen.items()):
        print(f"{target}: {len(digests)} captured")


if __name__ == "__main__":
    main()
