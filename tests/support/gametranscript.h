#pragma once
// What the logic game says, for the tests that play it by keys through the real program.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvela::testing {

// What a game of three numbers says from its title to Start's "hotovo", with the codes and
// the rules declined: won at the first guess, or lost, followed by what the player heard
// between the verdict and the count of games (the screen review, say).
QStringList gameTranscript(bool won, const QStringList& afterLoss = {});

// Each of expected stands in spoken after the one before it; other texts may come between.
::testing::AssertionResult spokenInOrder(const QStringList& spoken, const QStringList& expected);

}  // namespace orvela::testing
