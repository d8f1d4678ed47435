#pragma once

// What the template editor needs of the current training: its measured runs,
// their reset, and the training's own save question. The owner of the editor
// hands an implementation in; without one the training counts as having no runs.
class TemplateTrainingAccess
{
public:
    virtual ~TemplateTrainingAccess() = default;

    // The number of measured runs of all persons of the training.
    virtual int totalRunCount() const = 0;
    // Deletes every run of every person.
    virtual void resetMeassurement() = 0;
    // Asks whether to save the training and saves it; true only when it was written.
    virtual bool saveTraining() = 0;
};
