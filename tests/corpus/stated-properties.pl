#!/usr/bin/perl
# Prints what an image file states about itself, as exiftool reads it, one
# "Group:Tag=value" line each, in the file's own order: its size, orientation,
# resolution and unit, its colour profile (by checksum), and every Exif, XMP,
# IPTC, Photoshop, JFIF and PNG property, list items on lines of their own.
# Left out is what only says how the pixels are stored (strip offsets,
# compression, bit depth) or where the file lies, so that the lines change
# when what the file states changes, and only then.
#   perl stated-properties.pl IMAGE
use strict;
use warnings;
use Image::ExifTool;
use Digest::MD5 qw(md5_hex);

my $file = shift or die "usage: $0 IMAGE\n";
my $exiftool = Image::ExifTool->new;
$exiftool->Options(Duplicates => 1, PrintConv => 0, Binary => 1, Unknown => 0);
my $info = $exiftool->ImageInfo($file, 'All', 'ICC_Profile');

# How the pixels are stored, not what the image is.
my %storage = map { $_ => 1 } qw(
  SubfileType OldSubfileType BitsPerSample Compression PhotometricInterpretation FillOrder SamplesPerPixel
  RowsPerStrip StripOffsets StripByteCounts TileWidth TileLength TileOffsets TileByteCounts PlanarConfiguration
  Predictor ExtraSamples SampleFormat SMinSampleValue SMaxSampleValue ThumbnailOffset ThumbnailLength
  PreviewImageStart PreviewImageLength JPEGInterchangeFormat JPEGInterchangeFormatLength YCbCrSubSampling
  BitDepth ColorType Filter Interlace PageNumber
);
# Of the file's own group, what the image is.
my %fromFile = map { $_ => 1 } qw(ImageWidth ImageHeight Comment);

sub shown
{
    my ($value) = @_;
    if (ref $value eq 'SCALAR')
    {
        return sprintf('(binary, %d bytes, md5 %s)', length $$value, md5_hex($$value));
    }
    # One line a value, control characters shown.
    $value =~ s/\\/\\\\/g;
    $value =~ s/([\x00-\x1f\x7f])/sprintf('\\x%02x', ord $1)/ge;
    if (length $value > 200)
    {
        return sprintf('%s... (%d bytes, md5 %s)', substr($value, 0, 80), length $value, md5_hex($value));
    }
    return $value;
}

my @lines;
my $profileSeen = 0;
foreach my $tag ($exiftool->GetFoundTags('File'))
{
    my $group = $exiftool->GetGroup($tag, 1);
    my $name = Image::ExifTool::GetTagName($tag);
    my $value = $info->{$tag};
    next unless defined $value;
    next if $group =~ /^(System|Composite)$/;
    next if $group eq 'ExifTool' and $name !~ /^(Warning|Error)$/;
    next if $group eq 'File' and not $fromFile{$name};
    next if $storage{$name};
    if ($group =~ /^ICC/)
    {
        next unless $name eq 'ICC_Profile' or $name eq 'ProfileDescription';
        if ($name eq 'ICC_Profile' and ref $value eq 'SCALAR')
        {
            # Asked for by name as well as found: once.
            next if $profileSeen++;
            push @lines, sprintf('ICC_Profile:MD5=%s (%d bytes)', md5_hex($$value), length $$value);
            next;
        }
    }
    foreach my $item (ref $value eq 'ARRAY' ? @$value : ($value))
    {
        push @lines, "$group:$name=" . shown($item);
    }
}
print "$_\n" foreach @lines;
