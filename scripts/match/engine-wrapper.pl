#!/usr/bin/perl
# Runs one engine for xboard and notes in a status file how it ended, so that a match can tell a
# crash (a signal, a non-zero status, an exit nobody asked for) from a loss on time. Perl, not
# bash: bash's wait can lose a child's status when a trapped signal arrives at the wrong moment.
# Usage: engine-wrapper.pl STATUS_FILE STDERR_FILE COMMAND [ARGUMENT...]
use strict;
use warnings;
use POSIX ();

my ($status_file, $stderr_file, @command) = @ARGV;
die "usage: engine-wrapper.pl STATUS_FILE STDERR_FILE COMMAND [ARGUMENT...]\n" unless @command;
open(my $status, '>>', $status_file) or die "cannot open $status_file: $!\n";
$status->autoflush(1);
# The engine's messages and our own stay out of the protocol stream.
open(STDERR, '>>', $stderr_file) or die "cannot open $stderr_file: $!\n";

my $child = fork();
die "fork failed: $!\n" unless defined $child;
if ($child == 0) {
    exec { $command[0] } @command or POSIX::_exit(127);
}
print $status "start $child ", time, "\n";

# xboard signals the process it started, which is this one: pass the signal on and note it, so
# that an engine ended by the front end's own SIGTERM is not taken for a crash.
my %noted;
for my $name (qw(INT TERM)) {
    $SIG{$name} = sub {
        print $status "signal $child $name\n" unless $noted{$name}++;
        kill $name, $child;
    };
}

my $done;
do { $done = waitpid($child, 0) } while ($done == -1 && $!{EINTR});
my $code = $done == $child ? (($? & 127) ? 128 + ($? & 127) : $? >> 8) : 255;
print $status "end $child $code ", time, "\n";
exit $code;
