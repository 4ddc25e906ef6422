/*
 * Supplies the fixed usage text printed for --help. It covers devices, framing, lines, timing,
 * faults and running.
 */
#include "sim/simoptions.h"

namespace dkssim {

// The text is kept by hand: the KIND list must match the names in the request-kind table, and the
// FAULT list must match the fault-name table used by ParseFault. Adding an EReqKind or EFaultType
// therefore means changing a table and this text together. Some stated defaults come from other
// code: "once by default" for drop is ParseFault setting times to 1 when no times item is given,
// and the default newest record 99 is the constructor's 99 mod capacity.
std::string HelpText()
{
    // A raw string literal, so quotes and backslashes appear as written without escapes; the text
    // ends with a newline before the closing delimiter.
    return R"(dks-rzk-sim - a simulator of RZK heating regulators (all seven models) as Modbus slaves

Usage: dks-rzk-sim [options]
       dks-rzk-sim --demo                      seven devices on 127.0.0.1:10001

Devices (one bus; repeat --device for several):
  --device model=N,address=A[,serial=S][,id=TEXT][,kinda=K][,kindb=K][,history=H][,last=R]
        model 1..7 (1 RZK-04M-03, 2 RZK-05M-03, 3 RZK-04M-32, 4 RZK-05M-32, 5 RZK-17M-32,
        6 RZK-04P-03, 7 RZK-04M-36); address 1..247; serial up to 6 characters
        (default SIM<model><address>); id replaces the identification text; kinda/kindb
        are the system kinds of two-system models (0 off, 1 heating, 2 hot water, ...);
        history = archive hours generated at start (default: the whole ring); last = ring
        position of the newest record (default 99, so long reads wrap around the ring)
  --demo                one device of each model at addresses 1..7, serials DEMO01..DEMO07,
                        system B of the model 4 device switched off; TCP 127.0.0.1:10001
                        unless --tcp or --pty is given
  --set ADDR:FIELD=VALUE  hold a current data field at a value, e.g. --set 2:err=0x0101
                        (models 1, 6: sa flgs mod_a br_ev err_faul outp_inp v_bat t_o t_0..t_4;
                        others: cfg flgs mod_a mod_b err t_cpu v_bat t_a t_b t_1..t_6 d_i r_o
                        pi_1 pi_2 op_tm_p1..op_tm_p4; model 5 also t_7 ao_a ao_b)
  --scenario FILE       read more options from FILE, one per line without the leading
                        dashes ("device model=3,address=1", "fault address=1,request=id,noanswer");
                        lines starting with # are comments
  --state FILE          keep settings groups and clock corrections in FILE, so a write
                        survives a restart

Framing:
  --rtu                 RTU frames with CRC-16 (default)
  --ascii               ASCII frames with LRC

Lines:
  --tcp HOST:PORT       listen on a loopback address (127.x.x.x); PORT 0 picks a free port.
                        Frames travel in the byte stream (no MBAP); one client at a time
  --port-file FILE      write the TCP port to FILE once listening
  --pty PATH            open a pseudo-terminal, print its path and link PATH to it
                        ("--pty -" for no link)
  --modem               put a Hayes modem in front of the pty: AT, ATE0/1, ATV0/1, ATD<number>,
                        ATH, ATO, ATZ; "+++" with guard times back to command mode
  --dial NUMBER=OUTCOME[,NUMBER=OUTCOME]  result of dialling a number: connect, busy,
                        nocarrier, nodialtone or silent (no reply at all)
  --dial-default OUTCOME  result for other numbers (default connect)
  --dial-delay MS       time from ATD to its result (default 500)
  --guard MS            silence needed before and after "+++" (default 500)

Timing:
  --answer-delay MS     wait before every answer (default 0)
  --byte-gap MS         extra silence between the bytes of an answer (default 0)
  --baud auto|0|N       pty pacing: the speed the program set on the line (auto, default),
                        none (0), or N bit/s; 10 bit times per byte
  --line-speed N        the pty serves N bit/s only: requests sent at another speed (as
                        the program set its side of the line) go unanswered
  --line-parity none|odd|even  likewise for parity; a pty carries no parity bits, so the
                        simulator sees the parity only where the system keeps it in the
                        line's settings (in-process users tell it with SetProgramParity)
  --clock "YYYY-MM-DD HH:MM:SS"  start the device clocks at this local time (default now)
  --clock-offset SECONDS  move the start by this many seconds
  --speed N             simulated seconds per real second (default 1)

Faults (repeatable; also from the in-process API):
  --fault [address=A,][request=KIND,]FAULT[=VALUE][,after=N][,times=N]
        KIND: any (default), id, serial, cur, archnum, clock, clockw, arch, state, param,
              paramw, valve, stroke, regtype, other
        FAULT: noanswer           no answer at all
               delay=MS           answer after MS milliseconds
               badcrc             corrupted CRC (RTU) or LRC (ASCII)
               truncate[=N]       only the first N bytes (default half the frame)
               exception=CODE     exception answer with CODE
               wrongid            identification text of another model
               wrongserial        another serial number
               drop=K             break the connection at the request after K answered
                                  ones (TCP: close; modem: NO CARRIER); once by default
               garbage[=N]        N stray bytes (default 3) before the answer
               trailing[=N]       N stray bytes (default 3) right behind the whole answer
               pause=MS           stop for MS milliseconds in the middle of the answer
               longcount[=N]      a byte count N (default 2) more than the bytes sent,
                                  checksum valid (functions 3 and 20)
        after=N lets N matching requests pass first; times=N limits the hits (-1: all)

Run:
  --seconds N           stop after N seconds (default: run until SIGINT or SIGTERM)
  --verbose, -v         one decoded line per request and per answer
  --help, -h            this text

On start the simulator prints the devices (address, model, serial, identification text)
and the lines it serves (TCP address and port, pty path). Every valve command is printed
as "valve: address A system A|B command V" (V as written to the register).
)";
}

}  // namespace dkssim
