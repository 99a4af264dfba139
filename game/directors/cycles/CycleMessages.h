#pragma once
// The cycle messages: a fresh one for every publication; receivers only read.
#include "game/actors/player/PlayerEndInfos.h"

#include <cstdint>
#include <memory>

namespace poseway {

enum class CycleMessageType : int32_t { Null = 0, Ready = 1, Run = 2, Finish = 3, Result = 4, Fail = 5 };

const char* ToString(CycleMessageType type);

class IChangeCycleMessage {
public:
    virtual ~IChangeCycleMessage() = default;
    virtual CycleMessageType Type() const = 0;
};

using CycleMessagePtr = std::shared_ptr<const IChangeCycleMessage>;

class ReadyMessage final : public IChangeCycleMessage {
public:
    static std::shared_ptr<ReadyMessage> Create(bool isRetry) {
        return std::shared_ptr<ReadyMessage>(new ReadyMessage(isRetry));
    }
    CycleMessageType Type() const override { return CycleMessageType::Ready; }
    bool IsRetry() const { return _isRetry; }

private:
    explicit ReadyMessage(bool isRetry) : _isRetry(isRetry) {}
    bool _isRetry;
};

// The message that starts a run.
class PlayMessage final : public IChangeCycleMessage {
public:
    CycleMessageType Type() const override { return CycleMessageType::Run; }
};

// The end of a run: at the finish line, or at the wall the player stopped at.
class FinishMessage final : public IChangeCycleMessage {
public:
    static constexpr int kFinishLineIndex = ReachFinishInfo::kFinishLineIndex;

    explicit FinishMessage(int bodyPanelIndex = kFinishLineIndex) : _bodyPanelIndex(bodyPanelIndex) {}
    CycleMessageType Type() const override { return CycleMessageType::Finish; }
    // The wall stopped at, which is also the number of walls passed.
    int BodyPanelIndex() const { return _bodyPanelIndex; }
    bool IsFinishLine() const { return _bodyPanelIndex == kFinishLineIndex; }

private:
    int _bodyPanelIndex;
};

class ResultMessage final : public IChangeCycleMessage {
public:
    static std::shared_ptr<ResultMessage> Create() { return std::shared_ptr<ResultMessage>(new ResultMessage()); }
    CycleMessageType Type() const override { return CycleMessageType::Result; }

private:
    ResultMessage() = default;
};

class FailMessage final : public IChangeCycleMessage {
public:
    CycleMessageType Type() const override { return CycleMessageType::Fail; }
};

}  // namespace poseway
