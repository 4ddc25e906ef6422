#pragma once

#include <functional>

// How new connections end an answer, chosen by the front end for the whole process.
//
// With the early end on (the default) a receive returns as soon as the bytes form one
// complete, checked Modbus answer, and stray input is dropped before each request; anything
// else still ends when the line falls silent. Off: every answer ends by silence alone, for a
// converter or device that needs that timing.
namespace LinkOptions
{

// The choice a connection takes when it is made: the source's answer when one is set, else
// the value last set (on at start). DKS_RZK_ANSWER_ENDS_AT_LENGTH=0 in the environment
// overrides both: off for the whole process.
bool AnswerEndsAtLength();
void SetAnswerEndsAtLength(bool on);
// A reader of the front end's setting, asked each time a connection is made, so a changed
// setting holds from the next operation on. An empty function removes it.
void SetAnswerEndsAtLengthSource(std::function<bool()> source);

}  // namespace LinkOptions
