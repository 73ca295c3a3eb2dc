#!/usr/bin/python3
# Makes the photo files of the corpus in photos/ and the table rows.txt that
# names, for each painting made from them, the photo, the painting's format
# and what the row holds. The files are committed; this program is only for
# making them again or adding one (CI does not run it). It needs exiftool,
# exiv2, ImageMagick's convert, libtiff's tiffcp and tiffset, and PIL:
#   apt-get install libimage-exiftool-perl exiv2 imagemagick libtiff-tools python3-pil
#   /usr/bin/python3 tests/corpus/make-corpus.py
# The pixels are a 64 x 48 cut of samples/chelsea.png (or a few sizes of it):
# what the rows are about is what the files state. Where no tool writes a
# layout that cameras, phones and editors do write (SubIFDs, Photoshop
# resources of other signatures, a profile in many chunks, segments cut
# short), the bytes are put together here.

import hashlib
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image, ImageCms

HERE = os.path.dirname(os.path.abspath(__file__))
PHOTOS = os.path.join(HERE, "photos")
SAMPLE = os.path.join(HERE, "..", "..", "samples", "chelsea.png")
WORK = tempfile.mkdtemp(prefix="corpus-")

ROWS = []  # (photo, painting format, what the row holds)


def row(photo, formats, why):
    for f in formats.split(","):
        ROWS.append((photo, f, why))


def path(name):
    return os.path.join(PHOTOS, name)


def work(name):
    return os.path.join(WORK, name)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def exiftool(name, *arguments):
    run("exiftool", "-q", "-overwrite_original", *arguments, path(name))


def exiv2(name, *commands):
    run("exiv2", *[a for c in commands for a in ("-M", c)], "mo", path(name))


def convert(*arguments):
    run("/usr/bin/convert", *arguments)


def picture(width=64, height=48, mode="RGB"):
    image = Image.open(SAMPLE).convert("RGB")
    image = image.crop((120, 40, 120 + 320, 40 + 240)).resize((width, height), Image.LANCZOS).convert(mode)
    image.info = {}  # no profile but where a row puts one
    return image


def save(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def load(name):
    with open(path(name), "rb") as f:
        return f.read()


def jpeg_bytes(image=None, **options):
    out = io.BytesIO()
    (image or picture()).save(out, "JPEG", quality=80, **options)
    return out.getvalue()


def png_bytes(image=None, **options):
    out = io.BytesIO()
    (image or picture()).save(out, "PNG", **options)
    return out.getvalue()


# Little CMS's own sRGB, dated so that every run makes the same bytes.
SRGB = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
SRGB = SRGB[:24] + struct.pack(">6H", 2024, 1, 1, 0, 0, 0) + SRGB[36:]


def renamed_profile(profile, name):
    # The same profile under another four-letter name (its description is
    # UTF-16): another checksum, so that which profile a painting carries shows.
    renamed = profile.replace(b"\x00s\x00R\x00G\x00B", name.encode("utf-16-be"), 1)
    assert renamed != profile
    return renamed


OTHER_RGB = renamed_profile(SRGB, "wRGB")
with open(os.path.join(HERE, "..", "fuzz", "corpus", "icc_profile", "cmyk.icc"), "rb") as f:
    CMYK_PROFILE = f.read()


# --- JPEG segments ----------------------------------------------------------


def segment(marker, payload):
    assert len(payload) <= 65533
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg_with(jpeg, segments, after_app0=True):
    # The segments right after SOI, or after the JFIF APP0 where it comes first.
    at = 2
    if after_app0 and jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:at] + b"".join(segments) + jpeg[at:]


def without_app0(jpeg):
    if jpeg[2:4] == b"\xff\xe0":
        return jpeg[:2] + jpeg[4 + struct.unpack(">H", jpeg[4:6])[0]:]
    return jpeg


XMP_HEADER = b"http://ns.adobe.com/xap/1.0/\x00"


def xmp_packet(body, padding=200):
    return (
        '<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n'
        '<x:xmpmeta xmlns:x="adobe:ns:meta/">'
        '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">' + body + "</rdf:RDF></x:xmpmeta>\n"
        + " " * padding
        + '<?xpacket end="w"?>'
    ).encode()


def xmp_segment(body, padding=200):
    return segment(0xE1, XMP_HEADER + xmp_packet(body, padding))


def icc_segments(profile, chunks):
    # `chunks` chunks as near in size as can be.
    bounds = [len(profile) * i // chunks for i in range(chunks + 1)]
    parts = [profile[a:b] for a, b in zip(bounds, bounds[1:])]
    return [segment(0xE2, b"ICC_PROFILE\x00" + bytes([i + 1, len(parts)]) + p) for i, p in enumerate(parts)]


def photoshop_resource(signature, number, data):
    block = signature + struct.pack(">H", number) + b"\x00\x00" + struct.pack(">I", len(data)) + data
    return block + (b"\x00" if len(data) % 2 else b"")


def iptc(*records):
    out = b""
    for number, text in records:
        data = text.encode()
        out += bytes([0x1C, 2, number]) + struct.pack(">H", len(data)) + data
    return out


IPTC_CREDITS = iptc((80, "Mara Vetrano"), (25, "harbour"), (25, "boats"), (120, "Evening at the harbour"))


# --- PNG chunks -------------------------------------------------------------


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_with(png, chunks, drop=()):
    # The chunks right after IHDR; chunks of the kinds in `drop` left out.
    out = png[:8]
    at = 8
    while at < len(png):
        length = struct.unpack(">I", png[at : at + 4])[0]
        kind = png[at + 4 : at + 8]
        whole = png[at : at + 12 + length]
        if kind not in drop:
            out += whole
        if kind == b"IHDR":
            out += b"".join(chunks)
        at += 12 + length
    return out


# --- TIFF put together by hand ----------------------------------------------

BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 1, 2, 3, 4, 5, 7
TYPE_SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}


def page(image, **extra):
    # A page of an 8-bit RGB or grey image (or a 1-bit one), Deflate-compressed
    # in one strip; extra tags as {number: (type, values)}; "subifds" a list of
    # pages.
    return {"image": image, "tags": extra.get("tags", {}), "subifds": extra.get("subifds", [])}


class TiffOut:
    def __init__(self):
        self.data = bytearray(b"II*\x00\x00\x00\x00\x00")

    def put(self, data):
        if len(self.data) % 2:
            self.data += b"\x00"
        at = len(self.data)
        self.data += data
        return at

    def value_bytes(self, kind, values):
        if kind in (ASCII, UNDEFINED, BYTE):
            return bytes(values) if not isinstance(values, (bytes, str)) else (
                values.encode() + b"\x00" if isinstance(values, str) else values)
        if kind == SHORT:
            return b"".join(struct.pack("<H", v) for v in values)
        if kind == LONG:
            return b"".join(struct.pack("<I", v) for v in values)
        if kind == RATIONAL:
            return b"".join(struct.pack("<II", n, d) for n, d in values)
        raise ValueError(kind)

    def write_page(self, p):
        image = p["image"]
        subifds = [self.write_page(s) for s in p["subifds"]]
        samples = len(image.getbands())
        pixels = zlib.compress(image.tobytes(), 9)
        strip = self.put(pixels)
        tags = {
            256: (LONG, [image.width]),
            257: (LONG, [image.height]),
            258: (SHORT, [1 if image.mode == "1" else 8] * samples),
            259: (SHORT, [8]),
            262: (SHORT, [2 if samples >= 3 else 1]),
            273: (LONG, [strip]),
            277: (SHORT, [samples]),
            278: (LONG, [image.height]),
            279: (LONG, [len(pixels)]),
            284: (SHORT, [1]),
        }
        tags.update(p["tags"])
        if subifds:
            tags[330] = (LONG, subifds)
        entries = []
        for number in sorted(tags):
            kind, values = tags[number]
            raw = self.value_bytes(kind, values)
            count = len(raw) // TYPE_SIZES[kind]
            if len(raw) <= 4:
                field = raw.ljust(4, b"\x00")
            else:
                field = struct.pack("<I", self.put(raw))
            entries.append(struct.pack("<HHI", number, kind, count) + field)
        return self.put(struct.pack("<H", len(entries)) + b"".join(entries) + b"\x00\x00\x00\x00")

    def link(self, offsets):
        struct.pack_into("<I", self.data, 4, offsets[0])
        for a, b in zip(offsets, offsets[1:]):
            count = struct.unpack_from("<H", self.data, a)[0]
            struct.pack_into("<I", self.data, a + 2 + 12 * count, b)


def tiff_bytes(pages):
    out = TiffOut()
    out.link([out.write_page(p) for p in pages])
    return bytes(out.data)


REDUCED = {254: (LONG, [1])}
MASK = {254: (LONG, [4]), 262: (SHORT, [4])}


def resolution_tags(x, y, unit):
    return {282: (RATIONAL, [x]), 283: (RATIONAL, [y]), 296: (SHORT, [unit])}


def joined_tiff(name, *parts):
    # Pages written by other tools, joined into one file by tiffcp.
    run("tiffcp", *parts, path(name))


# --- the corpus -------------------------------------------------------------


def make_jpeg_cases():
    save("camera-exif.jpg", jpeg_bytes())
    picture(16, 12).save(work("thumb.jpg"), quality=70)
    exiftool("camera-exif.jpg", "-Make=Corpus Camera Works", "-Model=CC-64", "-Artist=Mara Vetrano",
             "-Copyright=CC0 Mara Vetrano", "-DateTimeOriginal=2024:05:06 07:08:09", "-ExifImageWidth=4000",
             "-ExifImageHeight=3000", "-XResolution=72", "-YResolution=72", "-ResolutionUnit=inches",
             "-ThumbnailImage<=" + work("thumb.jpg"))
    row("camera-exif.jpg", "jpg,png,tif", "a camera's Exif (exiftool) with a thumbnail and a wrong pixel size")

    for orientation in (3, 5, 6, 8):
        name = "orientation-%d.jpg" % orientation
        turned = orientation in (5, 6, 7, 8)
        save(name, jpeg_bytes(picture(48, 64) if turned else picture()))
        exiftool(name, "-Orientation#=%d" % orientation, "-Make=Corpus Camera Works")
        row(name, "jpg,png,tif" if orientation == 6 else "jpg", "Exif orientation %d (exiftool)" % orientation)

    save("orientation-8-exiv2.jpg", jpeg_bytes(picture(48, 64)))
    exiv2("orientation-8-exiv2.jpg", "set Exif.Image.Orientation 8", "set Xmp.tiff.Orientation 8",
          "set Xmp.dc.subject Bag harbour", "set Iptc.Application2.Keywords harbour",
          "set Exif.Image.Artist Mara Vetrano")
    row("orientation-8-exiv2.jpg", "jpg,tif", "orientation 8 in Exif and XMP, IPTC keywords (exiv2)")

    save("resolution-300x150-orientation-6.jpg", jpeg_bytes(picture(48, 64), dpi=(300, 150)))
    exiftool("resolution-300x150-orientation-6.jpg", "-Orientation#=6", "-XResolution=300", "-YResolution=150",
             "-ResolutionUnit=inches")
    row("resolution-300x150-orientation-6.jpg", "jpg,png,tif",
        "300 x 150 dpi in JFIF and Exif, turned by orientation 6 (PIL, exiftool)")

    save("resolution-cm.jpg", jpeg_bytes())
    exiftool("resolution-cm.jpg", "-JFIF:ResolutionUnit=cm", "-JFIF:XResolution=118", "-JFIF:YResolution=59")
    row("resolution-cm.jpg", "jpg,png", "JFIF density per cm, 118 x 59 (exiftool)")

    save("resolution-jfif-ratio.jpg", jpeg_bytes())
    exiftool("resolution-jfif-ratio.jpg", "-JFIF:ResolutionUnit=None", "-JFIF:XResolution=3",
             "-JFIF:YResolution=2")
    row("resolution-jfif-ratio.jpg", "jpg,png", "JFIF aspect ratio 3 : 2, no unit (exiftool)")

    # No JFIF header, no resolution in Exif: only Photoshop's ResolutionInfo
    # (pixels per inch as 16.16 fixed, each with its display units), of the
    # rows as stored.
    info = struct.pack(">IHHIHH", 300 << 16, 1, 1, 150 << 16, 1, 1)
    block = (b"Photoshop 3.0\x00" + photoshop_resource(b"8BIM", 0x0404, IPTC_CREDITS)
             + photoshop_resource(b"8BIM", 0x03ED, info))
    # Exif of the orientation alone: exiftool would add a resolution of 72.
    orientation = b"Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01" + struct.pack(">HHIHH", 0x0112, SHORT, 1, 6, 0)
    save("photoshop-resolution-300x150-orientation-6.jpg",
         jpeg_with(without_app0(jpeg_bytes(picture(48, 64))), [segment(0xE1, orientation + b"\x00" * 4),
                                                                segment(0xED, block)]))
    row("photoshop-resolution-300x150-orientation-6.jpg", "jpg,png",
        "300 x 150 dpi only in Photoshop's ResolutionInfo, turned by Exif orientation 6")

    # An Exif resolution of 1/0 beside a JFIF one of 300 dpi: no tool writes
    # it, damaged files hold it.
    exif = (b"Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x03"
            + struct.pack(">HHII", 0x011A, RATIONAL, 1, 50) + struct.pack(">HHII", 0x011B, RATIONAL, 1, 58)
            + struct.pack(">HHIHH", 0x0128, SHORT, 1, 2, 0) + b"\x00\x00\x00\x00"
            + struct.pack(">IIII", 1, 0, 1, 0))
    save("exif-resolution-1-over-0.jpg", jpeg_with(jpeg_bytes(dpi=(300, 300)), [segment(0xE1, exif)]))
    row("exif-resolution-1-over-0.jpg", "jpg,png", "Exif resolution 1/0 beside 300 dpi in JFIF")

    save("resolution-exif-only.jpg", without_app0(jpeg_bytes()))
    exiftool("resolution-exif-only.jpg", "-XResolution=240", "-YResolution=240", "-ResolutionUnit=cm")
    row("resolution-exif-only.jpg", "jpg,png", "no JFIF, 240 per cm in Exif (exiftool)")

    save("icc-srgb.jpg", jpeg_bytes(icc_profile=SRGB))
    row("icc-srgb.jpg", "jpg,png,tif", "an sRGB profile (PIL)")

    write("other.icc", OTHER_RGB)
    convert(SAMPLE, "-crop", "320x240+120+40", "-resize", "64x48!", "-profile", work("other.icc"),
            "-density", "72", "-units", "PixelsPerInch", path("icc-magick.jpg"))
    row("icc-magick.jpg", "jpg,png", "another RGB profile, 72 dpi (ImageMagick)")

    convert(SAMPLE, "-crop", "320x240+120+40", "-resize", "64x48!", "-colorspace", "CMYK", "-density", "150",
            "-units", "PixelsPerInch", path("cmyk-adobe.jpg"))
    row("cmyk-adobe.jpg", "jpg,png", "a CMYK JPEG with Adobe's segment, 150 dpi (ImageMagick)")

    # 60 FlashPix segments as cameras write them (a contents list naming one
    # stream, then the stream over 59 segments), then the profile in 200 chunks.
    stream = bytes(range(40)) * 59
    fpxr = [segment(0xE2, b"FPXR\x00\x00\x01\x00\x01" + struct.pack(">I", len(stream)) + b"\x00"
                    + "/Corpus Stream".encode("utf-16-le") + b"\x00\x00")]
    fpxr += [segment(0xE2, b"FPXR\x00\x00\x02" + struct.pack(">HI", 0, i * 40) + stream[i * 40 : i * 40 + 40])
             for i in range(59)]
    save("icc-after-flashpix.jpg", jpeg_with(jpeg_bytes(), fpxr + icc_segments(OTHER_RGB, 200)))
    row("icc-after-flashpix.jpg", "jpg", "a profile in 200 chunks after 60 FlashPix APP2 segments")

    others = [segment(0xE1, b"CorpusNote\x00" + str(i).encode()) for i in range(256)]
    xmp = xmp_segment('<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">'
                      "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
                      "</rdf:Description>")
    save("xmp-after-256-app1.jpg", jpeg_with(jpeg_bytes(), others + [xmp]))
    row("xmp-after-256-app1.jpg", "jpg", "XMP after 256 other APP1 segments")

    save("xmp-exiftool.jpg", jpeg_bytes())
    keywords = ["\u6e2f%d" % i for i in range(40)]
    exiftool("xmp-exiftool.jpg", "-XMP-dc:Creator=Mara Vetrano",
             "-XMP-dc:Description-fr=Le soir au port, les bateaux rentrent \u00e0 quai",
             "-XMP-dc:Title=Harbour", "-XMP-xmp:Rating=4", "-XMP-photoshop:City=Sète",
             "-XMP-tiff:Orientation#=1", "-XMP-exif:ExifImageWidth=4000", "-XMP-exif:ExifImageHeight=3000",
             *["-XMP-dc:Subject=" + k for k in keywords])
    row("xmp-exiftool.jpg", "jpg,png,tif", "XMP as exiftool writes it: a French caption, Japanese keywords, sizes")

    save("xmp-escaped-namespaces.jpg", jpeg_with(jpeg_bytes(), [xmp_segment(
        '<rdf:Description rdf:about=""'
        ' xmlns:tiff="http://ns.adobe.com/tiff/1.0&#47;"'
        ' xmlns:GCamera="http://ns.google.com/photos/1.0/camera&#x2F;"'
        ' xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' tiff:Orientation="6" tiff:ImageWidth="4000" tiff:ImageLength="3000"'
        ' GCamera:MotionPhoto="1" GCamera:MotionPhotoVersion="1">'
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description>")]))
    row("xmp-escaped-namespaces.jpg", "jpg", "XMP namespaces written with character references")

    save("xmp-gain-maps.jpg", jpeg_with(jpeg_bytes(), [xmp_segment(
        '<rdf:Description rdf:about=""'
        ' xmlns:HDRGainMap="http://ns.apple.com/HDRGainMap/1.0/"'
        ' xmlns:apdi="http://ns.apple.com/pixeldatainfo/1.0/"'
        ' xmlns:hdrgm="http://ns.adobe.com/hdr-gain-map/1.0/"'
        ' xmlns:GContainer="http://ns.google.com/photos/1.0/container/"'
        ' xmlns:Item="http://ns.google.com/photos/1.0/container/item/"'
        ' xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' HDRGainMap:HDRGainMapVersion="65536" HDRGainMap:HDRGainMapHeadroom="2.5"'
        ' apdi:NativeFormat="1278226488" apdi:AuxiliaryImageType="urn:com:apple:photo:2020:aux:hdrgainmap"'
        ' hdrgm:Version="1.0" hdrgm:GainMapMax="2.0">'
        "<GContainer:Directory><rdf:Seq>"
        '<rdf:li rdf:parseType="Resource"><GContainer:Item Item:Semantic="Primary" Item:Mime="image/jpeg"/></rdf:li>'
        '<rdf:li rdf:parseType="Resource"><GContainer:Item Item:Semantic="GainMap" Item:Mime="image/jpeg"'
        ' Item:Length="1024"/></rdf:li>'
        "</rdf:Seq></GContainer:Directory>"
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description>")]))
    row("xmp-gain-maps.jpg", "jpg", "Apple's, Google's and Adobe's gain-map XMP beside a creator")

    save("xmp-qualified-values.jpg", jpeg_with(jpeg_bytes(), [xmp_segment(
        '<rdf:Description rdf:about=""'
        ' xmlns:exif="http://ns.adobe.com/exif/1.0/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"'
        ' xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">'
        '<exif:PixelXDimension rdf:parseType="Resource"><rdf:value>300</rdf:value>'
        "<xmp:Label>measured</xmp:Label></exif:PixelXDimension>"
        '<exif:PixelYDimension rdf:resource="http://example.com/height"/>'
        '<tiff:Orientation><rdf:Description><rdf:value>6</rdf:value><xmp:Label>camera</xmp:Label>'
        "</rdf:Description></tiff:Orientation>"
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description>")]))
    row("xmp-qualified-values.jpg", "jpg", "XMP sizes and orientation as qualified values and a resource")

    # A packet that fills its segment to the last byte, with no padding,
    # whose width grows from one digit to two.
    body = ('<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"'
            ' xmlns:dc="http://purl.org/dc/elements/1.1/" tiff:ImageWidth="9" tiff:ImageLength="7">'
            "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
            '<dc:description><rdf:Alt><rdf:li xml:lang="x-default">%s</rdf:li></rdf:Alt></dc:description>'
            "</rdf:Description>")
    room = 65533 - len(XMP_HEADER) - len(xmp_packet(body % "", 0))
    text = ("Boats at the harbour in the evening. " * 2000)[:room]
    packet = xmp_packet(body % text, 0)
    assert len(XMP_HEADER) + len(packet) == 65533
    save("xmp-full-segment.jpg", jpeg_with(jpeg_bytes(), [segment(0xE1, XMP_HEADER + packet)]))
    row("xmp-full-segment.jpg", "jpg", "an XMP packet filling its segment, no padding, its width to grow")

    save("xmp-pantry.jpg", jpeg_with(jpeg_bytes(), [xmp_segment(
        '<rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"'
        ' xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/" xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' tiff:Orientation="1" tiff:ImageWidth="640" tiff:ImageLength="480">'
        "<xmpMM:Pantry><rdf:Bag>"
        '<rdf:li rdf:parseType="Resource"><xmpMM:InstanceID>xmp.iid:placed-1</xmpMM:InstanceID>'
        "<tiff:Orientation>8</tiff:Orientation><tiff:ImageWidth>1200</tiff:ImageWidth>"
        "<tiff:ImageLength>900</tiff:ImageLength></rdf:li>"
        "</rdf:Bag></xmpMM:Pantry>"
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description>")]))
    row("xmp-pantry.jpg", "jpg", "xmpMM:Pantry describing a placed document with its own size and orientation")

    video = b"\x00\x00\x00\x18ftypmp42\x00\x00\x00\x00mp42isom" + bytes(range(256)) * 4
    photo = jpeg_with(jpeg_bytes(), [xmp_segment(
        '<rdf:Description rdf:about=""'
        ' xmlns:GCamera="http://ns.google.com/photos/1.0/camera/"'
        ' xmlns:Container="http://ns.google.com/photos/1.0/container/"'
        ' xmlns:Item="http://ns.google.com/photos/1.0/container/item/"'
        ' xmlns:dc="http://purl.org/dc/elements/1.1/"'
        ' GCamera:MotionPhoto="1" GCamera:MotionPhotoVersion="1"'
        ' GCamera:MotionPhotoPresentationTimestampUs="0">'
        "<Container:Directory><rdf:Seq>"
        '<rdf:li rdf:parseType="Resource"><Container:Item Item:Mime="image/jpeg" Item:Semantic="Primary"'
        ' Item:Length="0" Item:Padding="0"/></rdf:li>'
        '<rdf:li rdf:parseType="Resource"><Container:Item Item:Mime="video/mp4" Item:Semantic="MotionPhoto"'
        ' Item:Length="%d" Item:Padding="0"/></rdf:li>'
        "</rdf:Seq></Container:Directory>"
        "<dc:creator><rdf:Seq><rdf:li>Mara Vetrano</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description>" % len(video))])
    save("motion-photo.jpg", photo + video)
    row("motion-photo.jpg", "jpg,png", "a phone's motion photo: its video after the picture, named in XMP")

    save("xmp-extended.jpg", jpeg_bytes())
    write("depth.jpg", jpeg_bytes(picture(40, 30)) * 3)
    exiftool("xmp-extended.jpg", "-XMP-GDepth:Format=RangeInverse", "-XMP-GDepth:Mime=image/jpeg",
             "-XMP-GDepth:DepthImage<=" + work("depth.jpg"), "-XMP-dc:Creator=Mara Vetrano")
    row("xmp-extended.jpg", "jpg", "a depth map in extended XMP (exiftool)")

    save("iptc-exiftool.jpg", jpeg_bytes(dpi=(200, 200)))
    exiftool("iptc-exiftool.jpg", "-IPTC:By-line=Mara Vetrano", "-IPTC:Keywords=harbour", "-IPTC:Keywords=boats",
             "-IPTC:Caption-Abstract=Evening at the harbour", "-IPTC:City=Sète", "-IPTC:CodedCharacterSet=UTF8",
             "-Comment=A comment segment")
    row("iptc-exiftool.jpg", "jpg,tif", "IPTC in a Photoshop block and a comment (exiftool)")

    save("exiv2-all.jpg", jpeg_bytes())
    exiv2("exiv2-all.jpg", "set Exif.Image.Orientation 6", "set Exif.Image.XResolution 350/1",
          "set Exif.Image.YResolution 350/1", "set Exif.Image.ResolutionUnit 2", "set Exif.Photo.UserComment Bay",
          "set Iptc.Application2.Byline Mara Vetrano", "set Iptc.Application2.Keywords harbour",
          "set Xmp.dc.title lang=x-default Harbour", "set Xmp.xmp.Rating 3", "set Xmp.tiff.Orientation 6")
    row("exiv2-all.jpg", "jpg,png", "Exif, IPTC and XMP as exiv2 writes them, orientation 6")

    # Photoshop blocks that exiftool cannot write.
    def photoshop_segments(block, size=65533 - 14):
        parts = [block[i : i + size] for i in range(0, len(block), size)]
        return [segment(0xED, b"Photoshop 3.0\x00" + p) for p in parts]

    block = (photoshop_resource(b"8BIM", 0x0404, IPTC_CREDITS)
             + photoshop_resource(b"MeSa", 0x1B59, b"ImageReady slice data")
             + photoshop_resource(b"8BIM", 0x0425, hashlib.md5(IPTC_CREDITS).digest()))
    save("photoshop-mesa.jpg", jpeg_with(jpeg_bytes(), photoshop_segments(block)))
    row("photoshop-mesa.jpg", "jpg,tif", "a Photoshop block with an ImageReady (MeSa) resource beside IPTC")

    block = (photoshop_resource(b"PHUT", 0x0BB8, b"PhotoDeluxe")
             + photoshop_resource(b"8BIM", 0x0404, IPTC_CREDITS)
             + photoshop_resource(b"AgHg", 0x0001, b"\x00\x01")
             + photoshop_resource(b"DCSR", 0x0002, b"DCS data"))
    save("photoshop-other-signatures.jpg", jpeg_with(jpeg_bytes(), photoshop_segments(block)))
    row("photoshop-other-signatures.jpg", "jpg", "Photoshop resources signed PHUT, AgHg and DCSR around IPTC")

    # Over two segments, the IPTC in the second.
    filler = bytes(range(256)) * 280
    block = photoshop_resource(b"8BIM", 0x0FA0, filler) + photoshop_resource(b"8BIM", 0x0404, IPTC_CREDITS)
    save("photoshop-two-segments.jpg", jpeg_with(jpeg_bytes(), photoshop_segments(block)))
    row("photoshop-two-segments.jpg", "jpg,png", "a Photoshop block over two segments, its IPTC in the second")

    # Over three segments, the middle one cut short: the IPTC before it is whole.
    block = photoshop_resource(b"8BIM", 0x0404, IPTC_CREDITS) + photoshop_resource(b"8BIM", 0x0FA0, filler * 2)
    parts = photoshop_segments(block)
    assert len(parts) == 3
    cut = parts[1][:4] + parts[1][4:2000]
    cut = cut[:2] + struct.pack(">H", len(cut) - 2) + cut[4:]
    save("photoshop-middle-cut.jpg", jpeg_with(jpeg_bytes(), [parts[0], cut, parts[2]]))
    row("photoshop-middle-cut.jpg", "jpg", "a Photoshop block over three segments, the middle one cut short")


def write(name, data):
    with open(work(name), "wb") as f:
        f.write(data)


def make_tiff_cases():
    photo = picture()
    bigger = picture(128, 96)

    # Page 0 the photo; page 1 bigger, but stating 800 x 600 over a few bytes.
    picture(8, 6).save(work("small.tif"))
    photo.save(work("photo.tif"))
    joined_tiff("page1-cut-short.tif", work("photo.tif"), work("small.tif"))
    for tag, value in (("256", "800"), ("257", "600"), ("278", "600")):
        run("tiffset", "-d", "1", "-s", tag, value, path("page1-cut-short.tif"))
    row("page1-cut-short.tif", "jpg", "page 0 the photo, a bigger page 1 cut short (PIL, tiffcp, tiffset)")

    convert(work("photo.tif"), "-resize", "128x96!", "-colorspace", "CMYK", "-depth", "16", work("cmyk16.tif"))
    joined_tiff("page1-cmyk16.tif", work("photo.tif"), work("cmyk16.tif"))
    row("page1-cmyk16.tif", "jpg", "page 0 the photo, a bigger page 1 in 16-bit CMYK (ImageMagick, tiffcp)")

    convert(work("photo.tif"), "-resize", "128x96!", "-monochrome", "-depth", "1", "-compress", "group4",
            work("bilevel.tif"))
    joined_tiff("page1-bilevel.tif", work("photo.tif"), work("bilevel.tif"))
    row("page1-bilevel.tif", "jpg", "page 0 the photo, a bigger 1-bit page 1 (ImageMagick, tiffcp)")

    save("reduced-first-page.tif", tiff_bytes([page(picture(32, 24), tags=REDUCED), page(photo),
                                               page(picture(96, 72), tags=REDUCED)]))
    row("reduced-first-page.tif", "png", "a reduced page 0, the full page 1, a larger reduced page 2")

    save("mask-page.tif", tiff_bytes([page(photo), page(picture(128, 96, "1"), tags=MASK)]))
    row("mask-page.tif", "png", "the photo, then a larger transparency-mask page")

    save("all-pages-reduced.tif", tiff_bytes([page(picture(32, 24), tags=REDUCED),
                                              page(picture(80, 60), tags=REDUCED)]))
    row("all-pages-reduced.tif", "png", "every page a reduced one")

    save("reduced-page-subifd.tif", tiff_bytes([
        page(picture(32, 24), tags=REDUCED, subifds=[page(photo)]),
        page(picture(96, 72), tags=REDUCED)]))
    row("reduced-page-subifd.tif", "png", "a reduced page 0 whose SubIFD holds the full image")

    # TIFF-EP: a small upright thumbnail with the camera's orientation in
    # IFD0, the full image in a SubIFD stating none.
    thumb_tags = dict(REDUCED)
    thumb_tags.update({274: (SHORT, [6]), 271: (ASCII, "Corpus Camera Works"), 272: (ASCII, "CC-EP")})
    thumb_tags.update(resolution_tags((300, 1), (300, 1), 2))
    save("tiff-ep-orientation.tif", tiff_bytes([
        page(picture(40, 30), tags=thumb_tags, subifds=[page(picture(160, 120))])]))
    row("tiff-ep-orientation.tif", "jpg,tif", "TIFF-EP: orientation 6 in IFD0 (a thumbnail), the full image in a SubIFD")

    convert(work("photo.tif"), "-colorspace", "CMYK", "-alpha", "on", "-depth", "16", path("cmyk16-alpha.tif"))
    row("cmyk16-alpha.tif", "jpg", "16-bit CMYK with alpha (ImageMagick)")

    convert(work("photo.tif"), "-colorspace", "CMYK", path("cmyk8.tif"))
    write("cmyk.icc", CMYK_PROFILE)
    exiftool("cmyk8.tif", "-ICC_Profile<=" + work("cmyk.icc"))
    row("cmyk8.tif", "jpg,tif", "8-bit CMYK with a CMYK profile (ImageMagick, exiftool)")

    convert(work("photo.tif"), "-define", "quantum:format=floating-point", "-depth", "16", "-compress", "zip", path("half-float.tif"))
    row("half-float.tif", "png", "16-bit floating-point samples (ImageMagick)")

    convert(work("photo.tif"), "-colorspace", "Lab", path("lab.tif"))
    row("lab.tif", "png", "CIE Lab (ImageMagick)")

    photo.save(path("icc-xmp-iptc.tif"), icc_profile=OTHER_RGB, dpi=(300, 300))
    exiftool("icc-xmp-iptc.tif", "-XMP-dc:Creator=Mara Vetrano", "-XMP-dc:Subject=harbour",
             "-XMP-tiff:Orientation#=1", "-IPTC:By-line=Mara Vetrano", "-IPTC:Keywords=harbour",
             "-Make=Corpus Camera Works", "-Model=CC-64", "-DateTimeOriginal=2024:05:06 07:08:09")
    row("icc-xmp-iptc.tif", "jpg,png,tif", "a TIFF with a profile, XMP, IPTC and Exif (PIL, exiftool)")

    for name, x, y, formats, why in (
        ("ratio-1.5.tif", (3, 2), (1, 1), "jpg,png", "aspect ratio 1.5 : 1, no unit"),
        ("ratio-0.5.tif", (1, 2), (1, 1), "png,tif", "aspect ratio 0.5 : 1, no unit"),
        ("ratio-100000-200000.tif", (100000, 1), (200000, 1), "jpg,png", "aspect ratio 100000 : 200000, no unit"),
    ):
        save(name, tiff_bytes([page(photo, tags=resolution_tags(x, y, 1))]))
        row(name, formats, why)

    save("resolution-huge.tif", tiff_bytes([page(photo, tags=resolution_tags((4294967295, 1), (4294967295, 1), 2))]))
    row("resolution-huge.tif", "tif,jpg,png", "4294967295 dpi")

    save("resolution-100000dpi.tif", tiff_bytes([page(photo, tags=resolution_tags((100000, 1), (100000, 1), 2))]))
    row("resolution-100000dpi.tif", "jpg,png", "100000 dpi: past what JFIF holds per inch")

    save("resolution-cm.tif", tiff_bytes([page(photo, tags=resolution_tags((1181, 10), (1181, 10), 3))]))
    row("resolution-cm.tif", "jpg,png,tif", "118.1 per cm")

    save("resolution-0.0004x5-cm.tif", tiff_bytes([page(photo, tags=resolution_tags((4, 10000), (5, 1), 3))]))
    row("resolution-0.0004x5-cm.tif", "jpg,png,tif", "0.0004 x 5 per cm: under one, never a density of 0")

    turned = picture(48, 64)
    turned.save(path("resolution-300x150-orientation-6.tif"), dpi=(300, 150))
    run("tiffset", "-s", "274", "6", path("resolution-300x150-orientation-6.tif"))
    row("resolution-300x150-orientation-6.tif", "tif,png", "300 x 150 dpi, orientation 6 (PIL, tiffset)")

    photo.save(path("orientation-8.tif"))
    run("tiffset", "-s", "274", "8", path("orientation-8.tif"))
    row("orientation-8.tif", "png,tif", "orientation 8 (PIL, tiffset)")


def make_png_cases():
    save("srgb-iccp.png", png_with(png_bytes(icc_profile=OTHER_RGB), [png_chunk(b"sRGB", b"\x00")]))
    row("srgb-iccp.png", "png,jpg", "an sRGB chunk beside a profile (PIL)")

    save("iccp.png", png_bytes(icc_profile=SRGB))
    row("iccp.png", "png,tif", "an sRGB profile (PIL)")

    save("phys-metre.png", png_bytes(dpi=(300, 150)))
    row("phys-metre.png", "png,jpg,tif", "300 x 150 dpi as pixels per metre (PIL)")

    save("phys-ratio.png", png_with(png_bytes(), [png_chunk(b"pHYs", struct.pack(">IIB", 3, 2, 0))]))
    row("phys-ratio.png", "png,jpg", "aspect ratio 3 : 2, no unit")

    save("xmp-itxt.png", png_bytes())
    exiftool("xmp-itxt.png", "-XMP-dc:Creator=Mara Vetrano", "-XMP-dc:Title=Harbour", "-XMP-tiff:Orientation#=1",
             "-XMP-exif:ExifImageWidth=640")
    row("xmp-itxt.png", "png,jpg", "XMP in an iTXt chunk (exiftool)")

    save("exif-orientation-6.png", png_bytes(picture(48, 64)))
    exiftool("exif-orientation-6.png", "-Orientation#=6", "-Make=Corpus Camera Works", "-XResolution=300",
             "-YResolution=150", "-ResolutionUnit=inches")
    row("exif-orientation-6.png", "png,jpg", "an eXIf chunk with orientation 6 and 300 x 150 dpi (exiftool)")

    convert(SAMPLE, "-crop", "320x240+120+40", "-resize", "64x48!", "-density", "300x150", "-units",
            "PixelsPerCentimeter", "+set", "date:create", "+set", "date:modify", path("magick-density.png"))
    row("magick-density.png", "png,jpg", "300 x 150 per cm (ImageMagick)")


def main():
    if os.path.isdir(PHOTOS):
        shutil.rmtree(PHOTOS)
    os.makedirs(PHOTOS)
    make_jpeg_cases()
    make_tiff_cases()
    make_png_cases()
    with open(os.path.join(HERE, "rows.txt"), "w") as f:
        f.write("# photo, painting format, what the row holds; written by make-corpus.py\n")
        for photo, f_, why in ROWS:
            f.write("%s\t%s\t%s\n" % (photo, f_, why))
    shutil.rmtree(WORK)
    total = sum(os.path.getsize(path(n)) for n in os.listdir(PHOTOS))
    print("%d photos, %d rows, %d bytes" % (len(os.listdir(PHOTOS)), len(ROWS), total), file=sys.stderr)


main()
