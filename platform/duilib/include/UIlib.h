// The UI kit: one include for the program.
#pragma once

#include "windows.h"

#include "UIString.h"
#include "UIDefine.h"
#include "UIDPI.h"
#include "PaintManagerUI.h"
#include "RenderEngine.h"
#include "ControlUI.h"
#include "ContainerUI.h"
#include "HorizontalLayoutUI.h"
#include "VerticalLayoutUI.h"
#include "LabelUI.h"
#include "PushState.h"
#include "ButtonUI.h"
#include "EditUI.h"
#include "ListLabelElementUI.h"
#include "ComboUI.h"
#include "ShadowUI.h"
#include "DialogBuilder.h"
#include "WindowWnd.h"
#include "WindowImplBase.h"
